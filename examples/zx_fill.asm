; zx_fill.asm - fills the ZX Spectrum screen: a checkerboard of single
; pixels in the bitmap, and the 24 character rows striped in the eight
; paper colours, each with the opposite ink. The border turns blue. Then
; the program halts with interrupts off, so that the picture stays.
; Z80 code (velk -x2), loaded and started at 0x8000.

bitmap   equ 0x4000             ; 192 pixel rows of 32 bytes, interleaved
bitmapsz equ 0x1800
attrs    equ 0x5800             ; 24 rows of 32 cells: flash, bright, paper, ink
rows     equ 24
columns  equ 32
ula      equ 0xFE               ; ULA port: bits 0-2 of a write are the border

         org 0x8000
start:   di
         ld   a,1               ; blue
         out  (ula),a

; Bit 0 of a bitmap address's high byte is bit 0 of its pixel row: even
; rows get 10101010, odd rows 01010101.
         ld   hl,bitmap
         ld   bc,bitmapsz
pixels:  ld   a,h
         rrca                   ; bit 0 into the carry
         sbc  a,a               ; 0x00 on an even row, 0xFF on an odd one
         xor  0xAA
         ld   (hl),a
         inc  hl
         dec  bc
         ld   a,b
         or   c
         jr   nz,pixels

; Character row r: paper r mod 8 in bits 3-5, ink 7 - (r mod 8) in bits 0-2.
         ld   hl,attrs
         ld   c,0               ; character row
cellrow: ld   a,c
         and  7
         ld   e,a               ; paper
         xor  7
         ld   d,a               ; ink, the opposite colour
         ld   a,e
         rlca
         rlca
         rlca
         or   d
         ld   b,columns
cell:    ld   (hl),a
         inc  hl
         djnz cell
         inc  c
         ld   a,c
         cp   rows
         jr   nz,cellrow
         halt

         end  start
