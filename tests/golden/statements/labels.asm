 dw l2, l7, l22, lp, lh, l6
l2 5x
l7 bogus
 bss
l22 nop
 code
lp ld a,
lh db 300
l6 else
l3:
