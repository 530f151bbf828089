 nop
 nop
