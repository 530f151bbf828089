 nop
 db 300
