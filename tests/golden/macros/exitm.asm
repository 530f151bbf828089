m macro n
 if n
 db 1
 exitm
 endif
 db 2
 endm
o macro
 if 0
 db 9
 endm
 m 1
 m 0
 o
 db 4
