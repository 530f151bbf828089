#!/usr/bin/env bash
# The TRS-80 load module reads back as the program: srec_cat (srecord)
# turns the /CMD file of examples/trs80_hello.asm, and of a larger program
# with a gap, back into a binary equal to velk's own, and srec_info finds
# the start address in the transfer record. The records themselves are
# walked too: load records of 1 to 256 bytes, then one transfer record.
# Skipped (77) without srec_cat.
set -u
velk="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
. "$(dirname "$0")/common.sh"
need srec_cat srecord
need srec_info srecord
enter_scratch
cp "$examples/trs80_hello.asm" .

# records CMD: one line per record, "type length address" (the length
# that of the data), as the reader of a load module walks them.
records() {
  od -An -tu1 -v "$1" | tr -s ' ' '\n' | grep . | awk '
    { b[n++] = $1 }
    END {
      for (i = 0; i < n; ) {
        type = b[i]; len = b[i + 1]
        if (type == 1) { data = (len - 2 + 256) % 256; if (data == 0) data = 256 }
        else data = len
        printf "%d %d %d\n", type, data, b[i + 2] + 256 * b[i + 3]
        i += 2 + len; if (type == 1 && len < 3) i += 256
      }
    }'
}

# roundtrip NAME FIRST START: NAME.cmd gives NAME.bin back, FIRST being its
# lowest address, and starts at START.
roundtrip() {
  srec_cat "$1.cmd" -trs80 -fill 0xff "$2" $(($2 + $(wc -c < "$1.bin"))) -offset -"$2" \
    -o "$1.back" -binary 2>"$1.err"
  check "$1: srec_cat reads it" 0 $?
  cmp -s "$1.bin" "$1.back"; check "$1: the bytes of the binary" 0 $?
  check "$1: the start address" "Execution Start Address: $(printf '%08X' "$3")" \
    "$(srec_info "$1.cmd" -trs80 2>&1 | grep -i 'start address')"
  check "$1: nothing else said" "" "$(cat "$1.err")"
}

assemble "velk writes the load module" -q -x2 -l -t --trs80-cmd=trs80_hello.cmd trs80_hello.asm || exit 1
symbol start start trs80_hello.lst
roundtrip trs80_hello 0x5200 "$start"
check "trs80_hello: one load record, one transfer record" \
  "1 $(wc -c < trs80_hello.bin | tr -d ' ') $((0x5200)),2 2 $((start))" \
  "$(records trs80_hello.cmd | paste -sd, -)"

# 600 bytes from 0x6000, a gap, 3 bytes at 0x7000, the start in between:
# records of at most 256 bytes in ascending order, none overlapping, the
# first a full one, then the transfer record alone at the end.
{
  echo ' org 0x6000'
  for i in $(seq 0 59); do echo " db $i,1,2,3,4,5,6,7,8,9"; done
  echo ' org 0x7000'
  echo ' db 0xc3,0,0x60'
  echo ' end 0x6100'
} > big.asm
assemble "velk writes a larger load module" -q -x2 --trs80-cmd=big.cmd big.asm || exit 1
roundtrip big 0x6000 0x6100
records big.cmd > big.records
check "big: the first record" "1 256 $((0x6000))" "$(head -n 1 big.records)"
check "big: load records in order, 1 to 256 bytes, not overlapping" "" "$(awk '
  $1 == 1 && ($2 < 1 || $2 > 256 || $3 < next_free) { print "bad record: " $0 }
  $1 == 1 { next_free = $3 + $2 }' big.records)"
check "big: the last load record ends the program" "$((0x7003))" \
  "$(awk '$1 == 1 { end = $3 + $2 } END { print end }' big.records)"
check "big: one transfer record, at the end" "2 2 $((0x6100))" \
  "$(grep -v '^1 ' big.records)"
check "big: nothing after it" "2 2 $((0x6100))" "$(tail -n 1 big.records)"

exit $fail
