 org 0
 db 1
 include "incpart.a80"
 db 4
 include "data.BIN"
 db 5
