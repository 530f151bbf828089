 list
 list
 nop
