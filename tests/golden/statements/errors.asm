 nop
 1234
 nopx
ld nop
 equ 5
x if 1
 endif
y: 5
 bss
w nop
 code
 if 0
 bogus stuff
ld
 else
 nop
 endif
 if 1
