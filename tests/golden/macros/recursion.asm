rec macro
 rec
 endm
 rec
 db 1
