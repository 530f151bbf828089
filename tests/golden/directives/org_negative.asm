 org -1
last db 0x55
 org 0x10
 dw last
