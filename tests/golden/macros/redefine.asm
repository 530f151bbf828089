m macro
 db 1
 endm
 m
m macro
 db 2
 endm
 m
