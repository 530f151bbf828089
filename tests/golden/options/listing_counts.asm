 nop
 nolist
 nop
 list
 nop
