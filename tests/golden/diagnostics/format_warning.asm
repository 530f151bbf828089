; The warning on one line, from the source and from inside a macro.
same    macro
        ld b,b
        endm
        ld a,a
        same
