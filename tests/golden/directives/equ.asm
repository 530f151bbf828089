v = 1
 db v
v = 2
 db v
c equ 3
 db c
n set 9
 db n
w = 1
w equ 4
 db w
