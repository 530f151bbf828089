 include "one.a80"
 include "one.a80"
 include "one.a80"
 include "one.a80"
 nop
