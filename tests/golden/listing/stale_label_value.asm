l3:  nop
 dw 206
 end f0
f0 equ 0x12345
