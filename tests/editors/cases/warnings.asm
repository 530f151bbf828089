; Warnings only: two in a row, then one inside a macro expansion.
same    macro reg
        ld reg,reg
        endm
        ld b,b
        ld c,c
        same d
        nop
