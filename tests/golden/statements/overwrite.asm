 memsize 256
 org 256
x1 nop
x2 db 1,2
x3 db 1,300
