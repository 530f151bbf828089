; trs80_hello.asm - a TRS-80 Model I/III program for the DOS prompt. It
; clears the screen, writes a greeting straight into the video memory,
; counts the letters of the greeting into result and prints that count
; (25) after it, then returns to the DOS.
; Z80 code (velk -x2) at 0x5200, above the DOS:
;   velk -x2 --trs80-cmd=HELLO/CMD trs80_hello.asm
; and at the DOS prompt: HELLO

video    equ 0x3C00             ; 16 rows of 64 characters
columns  equ 64
dos      equ 0x402D             ; back to the DOS prompt

         org 0x5200
start:   ld   hl,video          ; blank the whole screen
         ld   de,video+1
         ld   bc,16*columns-1
         ld   (hl),' '
         ldir

; The greeting on row 7, letters counted as they are copied.
         ld   hl,greeting
         ld   de,video+7*columns+16
         ld   c,0               ; letters so far
copy:    ld   a,(hl)
         or   a
         jr   z,copied
         ld   (de),a
         inc  hl
         inc  de
         cp   'A'
         jr   c,copy
         inc  c                 ; 'A' and above are letters here
         jr   copy
copied:  ld   a,c
         ld   (result),a

; The count in two decimal digits, after the greeting.
         inc  de
         ld   b,'0'-1
tens:    inc  b
         sub  10
         jr   nc,tens
         add  a,'0'+10
         ex   de,hl
         ld   (hl),b
         inc  hl
         ld   (hl),a
         jp   dos

greeting: db  "HELLO FROM THE VELK ASSEMBLER",0
result:  db   0                 ; letters in the greeting

         end  start
