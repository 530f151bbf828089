 org 0x100
 db 1
 data
 org 0x200
 db 2
 bss
buf ds 4
 code
 db 3
 data
 db 4
 bss
 ds 2
after
 code
 dw buf, after
 bss
 db 9
 code
 db 5
