 org 0x100
start nop
 end start
 db 0x11
