 org 0x8000
 include "recs.hex"
 db 0xAA
 include "recs.s19"
 db 0xBB
