#!/usr/bin/env bash
# The ZX Spectrum tape loads on a real Spectrum: examples/zx_primes.asm is
# assembled with --tap; tzxlist and listbasic (fuse-emulator-utils) read
# its blocks, checksums and BASIC loader; then Fuse (GTK build, private
# Xvfb, tape traps) boots the OpenSE ROM, LOAD "" is typed with xdotool,
# the loader loads and starts the code, and a breakpoint where the program
# ends makes its count of primes Fuse's exit code. Skipped (77) without
# these programs or the ROM.
set -u
velk="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
. "$(dirname "$0")/common.sh"
need tzxlist fuse-emulator-utils
need listbasic fuse-emulator-utils
need fuse-gtk fuse-emulator-gtk
need xdotool xdotool
rom=/usr/share/spectrum-roms/opense.rom
[ -r "$rom" ] || skip "$rom missing (Debian package opense-basic)"
enter_scratch
cp "$examples/zx_primes.asm" .

assemble "velk writes the tape" -q -x2 -l -t --tap=zx_primes.tap,name=primes zx_primes.asm || exit 1
symbol start start zx_primes.lst
symbol finish "done" zx_primes.lst
symbol result result zx_primes.lst
first=$((start)) length=$(($(wc -c < zx_primes.bin)))

# Four blocks: the loader's header and program, the code's header and bytes.
tzxlist zx_primes.tap > blocks.txt 2>&1
check "tzxlist reads the tape" 0 $?
check "four standard blocks" 4 "$(grep -c 'Block type 0x10' blocks.txt)"
check "every checksum passes" 4 "$(grep -c 'Checksum: .*(PASS)' blocks.txt)"
check "the loader's header" 'Program: "primes    " LINE 10' "$(grep -o 'Program: .*' blocks.txt)"
check "the code's header" "Bytes: \"primes    \" CODE  $first, $length" \
  "$(grep -o 'Bytes: .*' blocks.txt)"

# The loader's one line, spacing aside.
listbasic zx_primes.tap > basic.txt 2>&1
check "listbasic reads the loader" 0 $?
check "the loader" "10CLEAR$((first - 1)):LOAD\"\"CODE:RANDOMIZEUSR$first" "$(tr -d ' \n' < basic.txt)"

# A breakpoint 200 frames (4 emulated seconds) after the reset prints a
# mark once the ROM waits at its prompt; the one where the program ends
# exits with the count, and one a minute after the reset with 255.
start_display
stdbuf -oL true 2>/dev/null && line_buffered=(stdbuf -oL) || line_buffered=()
start_bg fuse timeout -k 5 150 "${line_buffered[@]}" fuse-gtk --machine 48 --rom-48 "$rom" \
  --no-sound --no-auto-load --no-confirm-actions --traps --tape zx_primes.tap \
  --debugger-command "break $finish
commands 1
exit [$result]
end
tbreak time 0 if spectrum:frames > 200
commands 2
print 4660
continue
end
break time 0 if spectrum:frames > 3000
commands 3
exit 255
end" >fuse.log 2>&1
ready() { grep -q -i -E '0x1234|4660' fuse.log || ended fuse; }
window() { xdotool search --onlyvisible --name '^Fuse' 2>/dev/null | head -1 | grep .; }
if ! wait_until 120 ready || ended fuse; then
  cat fuse.log; echo "FAIL: the Spectrum did not boot"; exit 1
fi
wait_until 30 window >/dev/null || { echo "FAIL: no Fuse window"; exit 1; }
xdotool windowfocus --sync "$(window)"

# OpenSE BASIC takes keywords letter by letter; Symbol Shift (Ctrl) with P
# is the quote. Each key is held for several frames, and let go for
# longer than the ROM's debounce before the next.
for key in l o a d space ctrl+p ctrl+p Return; do
  xdotool keydown "$key"; sleep 0.2; xdotool keyup "$key"; sleep 0.3
done
wait_until 120 ended fuse || { cat fuse.log; echo "FAIL: the program did not end"; exit 1; }
check "54 primes, loaded from tape" 54 "$(exit_code fuse)"

[ "$fail" = 0 ] || cat fuse.log
exit $fail
