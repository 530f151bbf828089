; Multiplies two 8-bit numbers by shifting and adding, and stores the
; 16-bit product. The loop uses jr and djnz; at the 8080 level the
; assembler turns them into jp and dec b / jp nz.

        org 0
start:  ld sp,stack
        ld a,(factor1)
        ld e,a
        ld d,0
        ld a,(factor2)
        call multiply
        ld (product),hl
        halt

; hl = de * a, for each bit of a from the top: double hl, add de when set
multiply:
        ld hl,0
        ld b,8
next:   add hl,hl
        rla
        jr nc,skip
        add hl,de
skip:   djnz next
        ret

        org $100
factor1: db 123
factor2: db 45
product: dw 0

stack   equ $1000
