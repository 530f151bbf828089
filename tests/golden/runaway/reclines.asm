 include "comments.hex"
 nop
