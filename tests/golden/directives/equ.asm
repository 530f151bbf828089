val = 1
 db val
val = 2
 db val
cst equ 3
 db cst
num set 9
 db num
ww = 1
ww equ 4
 db ww
