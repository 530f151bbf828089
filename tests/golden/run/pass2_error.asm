 db x
x equ 300
