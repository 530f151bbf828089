 include "openu.a80"
 db 300
