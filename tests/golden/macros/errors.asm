 endm
 local
 exitm
m2 macro a1,,b1
 nop
 endm
m3 macro a1 b1
 endm
m4 macro a1
 local x1,,y1
 endm
lab nop
lab macro
 endm
mm macro
 nop
 endm
x1 mm
