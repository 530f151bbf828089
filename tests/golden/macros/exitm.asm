mac macro n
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
 mac 1
 mac 0
 o
 db 4
