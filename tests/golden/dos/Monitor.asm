; A small Z80 monitor: the same source gives the same bytes, listing,
; symbols and debug file in both programs.
        include "Defs.inc"
        title "Monitor main"
        org 0x100
; print a zero-terminated text kept right after the call
print   macro text
        local skip, msg
        ld hl,msg
        call puts
        jr skip
msg     db text, 0
skip    nop
count   set count+1
        endm
save    macro r1, r2
        push r1
        push r2
        endm
        struct buffer
        db len
        ds data, 15
        align 4
        dw next
        align 4
        end struct
start:  ld sp,stack
        save bc, de
        print "Hello"
        print 'World'
        ld ix,buf
        ld a,(ix+len)
        ld (ix+data+3),a
    if DEBUG
        ld a,0xff
    else
      if count = 2
        db "two", CR, LF
      endif
        xor a
    endif
        cmap 'a', "ABC"
        db "abcd"
        cmap
        djnz start
        jp far
puts:   ld a,(hl)
        or a
        ret z
        out (IOBASE),a
        inc hl
        jr puts
boot:
        include "boot.hex"
table:
        include "table.bin"
        data
        org 0x800
buf:    ds buffer
        code
        align 8
far:    halt
        dd 1<<20, -1>>4, 0x12345678
        dw $, start, far - start
        bss
        org 0x900
stack:  ds 64
        end start
