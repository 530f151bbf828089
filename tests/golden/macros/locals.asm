mac macro
 local la, lb
 local lc
la      nop
lb  nop
lc	nop
 dw la, lb, lc
 endm
 mac
 mac
