; Two includes, a macro used three times, equates, a structure, both
; segments and gaps between origins.
        include "defs.inc"
        include "macros.inc"
        org 0x8000
start:  ld sp,stack             ; WPMEM counter,1
        ld hl,table
        fill3 1
        fill3 2
        call work
        fill3 count
        halt
        org 0x8100
work:   ld a,(hl)               ; LOGPOINT work: a=${A}
        inc hl
        ret
        data
        org 0x9000
table:  db 1,2,3,4
counter ds 1                    ; ASSERTION counter < 10
        code
        org 0x8200
        ds 16
stack:
size    equ pt
        end start
