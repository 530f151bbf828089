mac macro
 nop
 endm
 dw mac
