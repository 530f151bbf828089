; msx_hello.asm - an MSX cartridge. The BIOS finds the "AB" header at
; 0x4000 and calls init, which prints a greeting through the BIOS, works
; out the 13th Fibonacci number (233), keeps it in RAM at result and
; prints it in decimal. Then it waits in an endless loop.
; Z80 code (velk -x2) for any MSX with the cartridge in page 1:
;   velk -x2 --msx-rom=msx_hello.rom msx_hello.asm

chput    equ 0x00A2             ; BIOS: print the character in a
result   equ 0xC000             ; RAM on every MSX with 16 KiB or more

         org 0x4000
         db   "AB"              ; the cartridge's identification
         dw   init              ; called by the BIOS at start-up
         dw   0                 ; no BASIC statement handler
         dw   0                 ; no device handler
         dw   0                 ; no BASIC program
         db   0,0,0,0,0,0       ; reserved

init:    ld   hl,greeting
         call print

; F(0) = 0, F(1) = 1, F(n) = F(n-1) + F(n-2): twelve steps from (F0, F1)
; leave F(13) in e.
         ld   d,0
         ld   e,1
         ld   b,12
fib:     ld   a,d
         add  a,e
         ld   d,e
         ld   e,a
         djnz fib
         ld   a,e
         ld   (result),a

; The value in decimal: hundreds, tens, units, leading zeros left out.
         ld   c,0               ; set once a digit has been printed
         ld   b,100
         call digit
         ld   b,10
         call digit
         ld   c,1               ; the units digit is always printed
         ld   b,1
         call digit
done:    jr   done

; Prints the digit of a for the power of ten in b and leaves the rest in
; a; a zero is left out while c is 0.
digit:   ld   d,'0'-1
count:   inc  d
         sub  b
         jr   nc,count
         add  a,b               ; one subtraction too many
         ld   e,a
         ld   a,d
         cp   '0'
         jr   nz,show
         bit  0,c
         jr   z,skip
show:    call chput
         ld   c,1
skip:    ld   a,e
         ret

; Prints the text at hl up to its zero byte.
print:   ld   a,(hl)
         or   a
         ret  z
         call chput
         inc  hl
         jr   print

greeting: db  "Hello from VELK! F(13) = ",0

         end  init
