r macro
 r
 endm
 r
 db 1
