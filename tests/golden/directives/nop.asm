 nop
 nop 3
 nop 25
 nop 100
x nop 2
