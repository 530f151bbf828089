x equ 1
x equ 2
y = 1
y equ 2
y = 3
 set 5
z set 1
z equ 2
z set 3
