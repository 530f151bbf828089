; A chain of calls and returns: a call to a restart address becomes rst,
; subroutines call each other, save registers on the stack and return
; on a condition.

        org 0
        jp main

        org 8
double: add a,a                 ; restart 8: a = 2 * a
        ret

        org $100
main:   ld sp,$8000
        ld a,5
        call double             ; 10
        call triple             ; 30
        call triple             ; 90
        call clamp              ; stays 90
        ld (result),a
        ld a,$f0
        call clamp              ; 99
        ld (result+1),a
        ld b,a
        or a
        call nz,tally           ; taken
        call z,tally            ; not taken
        halt

triple: push bc
        ld b,a
        call double
        add a,b
        pop bc
        ret

clamp:  cp 100
        ret c
        ld a,99
        ret

tally:  push af
        ld hl,result+2
        inc (hl)
        pop af
        ret

result: db 0,0,0
