#!/usr/bin/env bash
# The MSX cartridge runs on a real MSX: examples/msx_hello.asm is assembled
# with --msx-rom and openMSX starts it in a C-BIOS MSX1 without a window
# or sound. A Tcl breakpoint where the program ends checks that its
# greeting and result stand in the video memory and exits with the result
# it stored in RAM. Skipped (77) without openmsx or cbios.
set -u
velk="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
. "$(dirname "$0")/common.sh"
need openmsx openmsx
[ -r /usr/share/cbios/cbios_main_msx1.rom ] || skip "C-BIOS missing (Debian package cbios)"
enter_scratch
cp "$examples/msx_hello.asm" .

assemble "velk writes the cartridge" -q -x2 -l -t --msx-rom=msx_hello.rom msx_hello.asm || exit 1
symbol init init msx_hello.lst
symbol finish "done" msx_hello.lst
check "padded to 8 KiB" 8192 "$(wc -c < msx_hello.rom | tr -d ' ')"
check "the header" "4142$(printf '%02x%02x' $((init & 0xff)) $((init >> 8)))" \
  "$(od -An -tx1 -N4 msx_hello.rom | tr -d ' \n')"
check "padded with the fill byte" "ff" \
  "$(tail -c 1 msx_hello.rom | od -An -tx1 | tr -d ' \n')"

# run_cartridge ROM DONE TEXT: openMSX's exit code in $code: the byte at
# 0xC000 when the program reaches DONE (its `jr done` seen there, not other
# code at that address in another slot) with TEXT in the video memory, 254
# without the text. Emulated time bounds the run (the guard comes first,
# so that it holds even when a later line fails); throttle off runs it at
# full speed.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
run_cartridge() {
  cat > test.tcl <<TCL
after time 60 { exit 255 }
set renderer none
set throttle off
set mute on
debug set_bp $2 {[peek $2] == 0x18 && [peek [expr {$2 + 1}]] == 0xFE} {
  set vram [debug read_block VRAM 0 0x4000]
  if {[string first {$3} \$vram] < 0} { exit 254 }
  exit [peek 0xC000]
}
TCL
  start_bg msx timeout -k 5 120 openmsx -machine C-BIOS_MSX1 -cart "$1" -script test.tcl >openmsx.log 2>&1
  wait_until 130 ended msx || { cat openmsx.log; echo "FAIL: openmsx did not end"; exit 1; }
  code="$(exit_code msx)"
}

run_cartridge msx_hello.rom "$finish" 'Hello from VELK! F(13) = 233'
check "F(13) in RAM, the text on the screen" 233 "$code"

# A cartridge for page 2: the image starts at 0x8000, where the BIOS
# finds its header too.
{
  echo ' org 0x8000'
  echo ' db "AB"'
  echo ' dw init,0,0,0,0,0,0'
  echo 'init: ld a,42'
  echo ' ld (0xc000),a'
  echo 'done: jr done'
  echo ' end init'
} > page2.asm
assemble "velk writes a cartridge at 0x8000" -q -x2 -l -t --msx-rom=page2.rom page2.asm || exit 1
symbol finish "done" page2.lst
check "page 2: padded to 8 KiB" 8192 "$(wc -c < page2.rom | tr -d ' ')"
run_cartridge page2.rom "$finish" ''
check "page 2: its value in RAM" 42 "$code"

[ "$fail" = 0 ] || cat openmsx.log
exit $fail
