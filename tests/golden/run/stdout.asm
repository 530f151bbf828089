 nop
 db 256
