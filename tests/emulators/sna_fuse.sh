#!/usr/bin/env bash
# The ZX Spectrum snapshot runs on a real Spectrum: examples/zx_primes.asm
# is assembled with --sna, Fuse (the GTK build: its debugger runs the
# commands given on its command line) loads it under a private Xvfb, and a
# breakpoint where the program ends makes the program's count of primes,
# and whether the stack pointer is where --sna-sp put it, the emulator's
# exit code. Skipped (77) without fuse-gtk, Xvfb or the OpenSE ROM.
set -u
velk="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
. "$(dirname "$0")/common.sh"
need fuse-gtk fuse-emulator-gtk
rom=/usr/share/spectrum-roms/opense.rom
[ -r "$rom" ] || skip "$rom missing (Debian package opense-basic)"
enter_scratch
cp "$examples/zx_primes.asm" .

# run_snapshot SNA SP: Fuse's exit code in $code: the count of primes, plus
# 100 when SP was found where the snapshot's header put it; 255 when the
# program has not ended after 20 emulated seconds.
run_snapshot() {
  start_bg fuse timeout -k 5 120 fuse-gtk --machine 48 --rom-48 "$rom" --no-sound \
    --no-auto-load --no-confirm-actions --snapshot "$1" \
    --debugger-command "break $finish
commands 1
exit [$result] + 100 * (z80:sp == $2)
end
break time 0 if spectrum:frames > 1000
commands 2
exit 255
end" >fuse.log 2>&1
  wait_until 150 ended fuse || { cat fuse.log; echo "FAIL: fuse did not end"; exit 1; }
  code="$(exit_code fuse)"
}

assemble "velk writes the snapshot" -q -x2 -l -t --sna=zx_primes.sna zx_primes.asm || exit 1
check "48K snapshot size" 49179 "$(wc -c < zx_primes.sna | tr -d ' ')"
symbol finish "done" zx_primes.lst
symbol result result zx_primes.lst

start_display
run_snapshot zx_primes.sna 0xFF00
check "54 primes, stack at 0xFF00" 154 "$code"

# Another stack: the start address is pushed below it instead.
assemble "velk writes the snapshot with --sna-sp" -q -x2 --sna=low_stack.sna --sna-sp=0x9000 zx_primes.asm || exit 1
run_snapshot low_stack.sna 0x9000
check "54 primes, stack at 0x9000" 154 "$code"

[ "$fail" = 0 ] || cat fuse.log
exit $fail
