; layouts
 org 0x100
start: nop
 ld a,5
 ldir
 db 1,2,3,4,5,6,7,8,9,10
 dw 0x1234,0x5678,0x9abc,0xdef0
small equ 16
minus equ -1
large equ 74565
 bss
buf: ds 4
 ds 2
 code
here:
 end start
