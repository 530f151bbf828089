 include "selfinc.asm"
 include "selfinc.asm"
