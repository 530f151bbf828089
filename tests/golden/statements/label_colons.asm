lbl::  nop
l7::
l8: nop
l9 : nop
 dw l7, l8, l9
