 ld a,a
