m2 macro
 nop
 endm
m1 macro
 m2
 m2
 m2
 endm
m0 macro
 m1
 m1
 m1
 endm
 m0
 m0
