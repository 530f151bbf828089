; One console line per report: an error, an error inside a macro, an
; undefined label, and an if left open at the end.
copy    macro
        ld a,300
        endm
        org 0
        ld a,300
        copy
        jp nowhere
        if 1
