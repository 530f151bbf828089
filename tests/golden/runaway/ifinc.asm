 include "ifopen.a80"
 ld a,300
