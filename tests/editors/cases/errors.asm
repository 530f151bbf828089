; Errors of every report shape: a plain line, a line of a macro
; expansion, a label that is never defined, and an if left open.
copy    macro src
        ld a,src
        endm
        ld a,300
        copy 300
        jp nowhere
        if 1
