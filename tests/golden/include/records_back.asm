 org 0x9000
 include "back.hex"
 db 0xCC
