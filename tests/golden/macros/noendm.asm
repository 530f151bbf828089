 include "openmac.a80"
 db 1
