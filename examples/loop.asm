; Sums the numbers 1 to 10 with a djnz loop, and jumps through optimised
; jumps: the backward jp nz to a near label becomes jr nz, the backward jr
; to a far label becomes jp. The forward jp stays a jp.

        org 0
        jp main
back:   ld (sum),hl
        ld a,3
count:  dec a
        jp nz,count
        halt

        nop 200

main:   ld hl,0
        ld d,h
        ld b,10
again:  ld e,b
        add hl,de
        djnz again
        jr back

        org $400
sum:    dw 0
