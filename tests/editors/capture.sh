#!/usr/bin/env bash
# Runs the assemblers over the error cases of cases/ in every report form
# and keeps what an editor that merges both streams gets from them
# (standard output and standard error in one file, no -q): OUT/<case>.<form>.txt
# for velk (forms velk, gnu, vc) and OUT/<case>.dos-gnu.txt for velk-dos.
# The cases are copied to OUT/src and assembled there, so the reports name
# them relative to it. Two sources of 300 lines are written beside them, so
# that the progress text of standard error ("Reading line   100" and a
# carriage return) falls between the reports: long_pass1.asm with pass-1
# errors and an undefined label, long_pass2.asm with a pass-2 error and
# warnings (pass 2 runs only after a pass 1 without errors).
#   capture.sh VELK VELK-DOS OUT
set -euo pipefail
# A program named with a directory is taken from the current one, a bare
# name from PATH: the runs happen elsewhere.
program() { case $1 in /*) echo "$1" ;; */*) echo "$PWD/$1" ;; *) command -v "$1" ;; esac; }
velk=$(program "$1") velk_dos=$(program "$2")
mkdir -p "$3/src"
out=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
cp -R "$here/cases/." "$out/src/"
cd "$out/src"

# A 300-line source: the lines given as "NUMBER TEXT" on standard input, nop elsewhere.
long_source() {
  awk '{ n = $1; sub(/^[0-9]+ /, ""); at[n] = $0 }
       END { for (l = 1; l <= 300; l++) print ((l in at) ? at[l] : "        nop") }' >"$1"
}
long_source long_pass1.asm <<'LINES'
1 copy    macro src
2         ld a,src
3         endm
120         copy 300
151         jp nowhere
201         ld a,300
LINES
long_source long_pass2.asm <<'LINES'
1 same    macro reg
2         ld reg,reg
3         endm
201         ld a,fwd
251         ld b,b
260         same c
280 fwd     equ 300
LINES

for source in *.asm; do
  case=${source%.asm}
  for form in velk gnu vc; do
    # Exit code 3 (errors in a pass) is what these cases are for.
    "$velk" --error-format=$form "$source" >"$out/$case.$form.txt" 2>&1 || true
  done
  "$velk_dos" --error-format=gnu "$source" >"$out/$case.dos-gnu.txt" 2>&1 || true
done
