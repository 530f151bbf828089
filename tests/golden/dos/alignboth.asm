 org 0x100
 align
 db 1
 align 4
 align 4
 db 2
 struct rec
 ds r1, 4
 align 4
 db r2
 end struct
 db rec
