; z180_mlt.asm - the dot product of two vectors of eight bytes with the
; Z180's on-chip multiplier: result = sum of values[i] * weights[i].
; Entries whose value or weight is zero are passed over without a
; multiply. When the sum reaches 0x8000, the byte `large` is set to 1.
; Z180 code (velk -x4): mlt and tst are refused at the other levels.

count   equ 8

        org 0
start:  ld   iy,0               ; the sum
        ld   hl,values
        ld   ix,weights
        ld   b,count
next:   ld   a,0xFF
        tst  (hl)               ; a AND (hl): zero when the value is
        jr   z,skip
        ld   a,(ix+0)
        tst  a                  ; a zero weight
        jr   z,skip
        ld   d,a
        ld   e,(hl)
        mlt  de                 ; de = d * e
        add  iy,de
skip:   inc  hl
        inc  ix
        djnz next
        ld   (result),iy
        ld   a,(result+1)
        tst  0x80               ; bit 15 of the sum
        jr   z,done
        ld   a,1
        ld   (large),a
done:   halt

values:  db 200, 0, 17, 255, 3, 90, 1, 64
weights: db 150, 9, 0, 255, 7, 33, 2, 250
result:  dw 0
large:   db 0

        end  start
