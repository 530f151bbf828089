#!/usr/bin/env bash
# Real tools must read what we write: srec_cat turns our S-record and
# Intel-hex files of one program back into a binary, which must equal our
# own binary output of it. Skipped (exit 0 with a note) without srec_cat.
set -u
velk="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
if ! command -v srec_cat >/dev/null 2>&1; then
  echo "srec_cat not installed (package srecord): round trip skipped"
  exit 0
fi
. "$(dirname "$0")/../support/checks.sh"
enter_scratch

# Code and data from 0x0105 to 0xFFFF: records cut at 32-byte boundaries,
# gaps inside the range, a lone byte, the last cell of the address space.
{
  echo ' org 0x0105'
  echo 'start: ld hl,table'
  echo ' ld b,70'
  echo 'loop: ld a,(hl)'
  echo ' out (1),a'
  echo ' inc hl'
  echo ' djnz loop'
  echo ' jp start'
  echo 'table:'
  for i in $(seq 0 69); do echo " db $(( (i * 37 + 11) % 256 ))"; done
  echo ' org 0x0400'
  echo ' db 0x55'
  echo ' org 0x1fe0'
  echo ' dw 0x1234, 0x5678, 0x9abc, 0xdef0, 0x1111, 0x2222, 0x3333, 0x4444'
  echo ' dw 0x1234, 0x5678, 0x9abc, 0xdef0, 0x1111, 0x2222, 0x3333, 0x4444'
  echo ' dw 0x1234, 0x5678, 0x9abc, 0xdef0'
  echo ' org 0xfff0'
  echo ' db 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16'
  echo ' end start'
} > prog.asm

"$velk" -q -x prog.asm >out.txt 2>&1; check "binary written" 0 $?
"$velk" -q -x -s1 prog.asm >out.txt 2>&1; check "s-records written" 0 $?
"$velk" -q -x -s2 prog.asm >out.txt 2>&1; check "intel hex written" 0 $?

check "binary size" 65275 "$(wc -c < prog.bin | tr -d ' ')"

srec_cat prog.s19 -fill 0xff 0x0105 0x10000 -offset -0x0105 -o from_s19.bin -binary 2>>err.txt
check "srec_cat reads the s-records" 0 $?
cmp -s prog.bin from_s19.bin; check "s-records give the binary" 0 $?

srec_cat prog.hex -intel -fill 0xff 0x0105 0x10000 -offset -0x0105 -o from_hex.bin -binary 2>>err.txt
check "srec_cat reads the intel hex" 0 $?
cmp -s prog.bin from_hex.bin; check "intel hex gives the binary" 0 $?
# Our S-record files carry no S0 header record, which srec_cat notes.
check "srec_cat has no other complaint" "" "$(grep -v 'warning: no header record' err.txt)"

# The start address travels in the S9 record.
check "s9 start record" "S9030105F6" "$(grep '^S9' prog.s19)"

exit $fail
