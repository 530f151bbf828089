 org 0x1000
 include "blob.bin"
after db 0xEE
 dw after
