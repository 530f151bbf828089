x = fwd
 db x
cnt set 3
e1 equ cnt+1
 db e1
e2 equ e1*2
 db e2
fwd equ 7
