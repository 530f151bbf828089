 ld a,(1234)
 ld a,(1)+2
 ld a,[1234]
 org (100)+2
 nop
