; zx_primes.asm - the primes below 256 on the ZX Spectrum screen. The
; first 256 attribute cells (the top eight character rows) stand for the
; numbers 0 to 255; a sieve of Eratosthenes strikes out the composite
; numbers there, so the primes stay as red cells. The program counts them
; into result (54), shows the count modulo 8 in the border (yellow) and
; stays in an endless loop with interrupts off.
; Z80 code (velk -x2) at 0x8000, on the 48K machine. It uses no ROM
; routine, so it runs both from a snapshot and from tape:
;   velk -x2 --sna=zx_primes.sna zx_primes.asm
;   velk -x2 --tap=zx_primes.tap zx_primes.asm

attrs    equ 0x5800             ; 24 rows of 32 cells: flash, bright, paper, ink
prime    equ 0x50               ; bright red paper
struck   equ 0x38               ; white paper, black ink
limit    equ 16                 ; every composite below 256 has a factor below 16
ula      equ 0xFE               ; ULA port: bits 0-2 of a write are the border

         org 0x8000
start:   di
         ld   hl,attrs          ; mark all 256 numbers as primes
         ld   b,0               ; djnz from 0 counts 256 times
mark:    ld   (hl),prime
         inc  hl
         djnz mark
         ld   a,struck          ; 0 and 1 are not primes
         ld   (attrs),a
         ld   (attrs+1),a

; For each c from 2 to 15 still marked, strike out 2c, 3c, ... up to 255.
; The cells of the numbers share the high byte of attrs, so l is the number.
         ld   h,hi attrs
         ld   c,2
sieve:   ld   l,c
         ld   a,(hl)
         cp   prime
         jr   nz,next
         ld   a,c
strike:  add  a,c               ; the next multiple; a carry means past 255
         jr   c,next
         ld   l,a
         ld   (hl),struck
         jr   strike
next:    inc  c
         ld   a,c
         cp   limit
         jr   nz,sieve

; Count the cells still marked.
         ld   hl,attrs
         ld   b,0
         ld   e,0
count:   ld   a,(hl)
         cp   prime
         jr   nz,counted
         inc  e
counted: inc  hl
         djnz count
         ld   a,e
         ld   (result),a
         and  7
         out  (ula),a
done:    jr   done

result:  db   0                 ; the number of primes below 256

         end  start
