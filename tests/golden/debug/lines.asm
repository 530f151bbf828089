; debug lines
start: ld a,1
 nop
 nop
big equ 0x12345
 org 0x200
 nop
 include "dbg_inc.a80"
 nop
 data
 org 0x300
dat: db 1
 code
