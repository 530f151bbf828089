rec macro
 rec
 rec
 endm
 rec
 ld a,300
