two macro
 db 1
 db 2
 endm
 two
 db 3
