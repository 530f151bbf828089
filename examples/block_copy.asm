; Copies a message into a buffer with ldir, then adds up the bytes of the
; copy and stores the sum after the message.
; It is Z80 code (ldir): assemble it with -x (velk -x block_copy.asm).

        org 0
        ld hl,message
        ld de,buffer
        ld bc,length
        ldir
        ld hl,buffer
        ld b,length
        xor a
sum:    add a,(hl)
        inc hl
        djnz sum
        ld (checksum),a
        halt

        org $100
message: db 'Hello, Z80!'
length  equ $-message
checksum: db 0

buffer  equ $200
