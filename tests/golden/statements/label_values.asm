 nop
a1
a2:
a3: ; comment
a4 ; comment
 db 1
 dw a1, a2, a3, a4
 bss
b1 ds 2
b2
 code
 dw b1, b2
