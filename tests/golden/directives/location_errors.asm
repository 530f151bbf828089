 org 0
 db 1,2,3
 org 1
 org 3
 org fwd
 org 70000
 org -32769
 memsize 10
 org 1024
 data
 code
 nop 0
 nop fwd
 nop -32769
fwd equ 0x10
