 org 0
 db 1, "AB", -1
 db ""
 db fwd
 defb "A"
 defm "x\ty"
 dw 0x1234, -32768
 defw 65535
 dd 0x10203, -1
 ds 3
 db "\x41\65\n"
fwd equ 0x7F
