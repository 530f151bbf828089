 include "mid.a80"
 db 256
 db 300