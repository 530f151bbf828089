 org 0x100
start: ld c,9
 ld de,msg
 call 5
 ret
msg: db "Hi$"
 end start
