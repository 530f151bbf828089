 org 0x10
 jp missing
 ld hl,Other
 include "undefined_inc.a80"
 if neverdefined
 nop
 endif
 jp missing
