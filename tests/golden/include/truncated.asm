 include "cut.hex"
 include "cut.s19"
