 include "closeu.a80"
 cm 5
 include "headu.a80"
 db 1
 endm
 hm
 db 6
