 org 0x100
 align 3
 align 4
 align
 db 1
 align
 db 2
