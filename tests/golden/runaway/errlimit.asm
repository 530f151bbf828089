m0 macro
 org 0
 db 0
 endm
m1 macro
 m0
 m0
 m0
 m0
 m0
 m0
 m0
 m0
 m0
 m0
 endm
m2 macro
 m1
 m1
 m1
 m1
 m1
 m1
 m1
 m1
 m1
 m1
 endm
m3 macro
 m2
 m2
 m2
 m2
 m2
 m2
 m2
 m2
 m2
 m2
 endm
m4 macro
 m3
 m3
 m3
 m3
 m3
 m3
 m3
 m3
 m3
 m3
 endm
m5 macro
 m4
 m4
 m4
 m4
 m4
 m4
 m4
 m4
 m4
 m4
 endm
m6 macro
 m5
 m5
 m5
 m5
 m5
 m5
 m5
 m5
 m5
 m5
 endm
m7 macro
 m6
 m6
 m6
 m6
 m6
 m6
 m6
 m6
 m6
 m6
 endm
m8 macro
 m7
 m7
 m7
 m7
 m7
 m7
 m7
 m7
 m7
 m7
 endm
 m8
