xx equ 1
xx equ 2
yy = 1
yy equ 2
yy = 3
 set 5
zz set 1
zz equ 2
zz set 3
