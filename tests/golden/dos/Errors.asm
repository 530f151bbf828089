; errors in the main file, in an included file and in a macro expansion
        include "Part.inc"
check   macro val
        db val
        endm
        nop
        check 300
        ld a,Missing
        db 256
        jp (de)
