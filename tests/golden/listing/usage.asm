; usage map rows
 memsize 300
 nop
 org 0x100
 ds 24
 org 0x12b
 dw 0x2211
 bss
 ds 16
