#!/usr/bin/env bash
# --deps with real make: a small project is built, found up to date, built
# again after one of its includes (a name with a blank and a '$') is
# touched, and still builds once an include is deleted from it; a source
# with an error leaves rules behind, so that make tries again after the
# fix. Exit 77 (skip) without make.
set -u
velk="$(realpath "$1")"
command -v make >/dev/null || { echo "make missing: skipped"; exit 77; }
. "$(dirname "$0")/../support/checks.sh"
enter_scratch
built() { grep -c -- '--deps=main.d' make.log; }  # 1 when make ran velk
# Outputs made older than any edit that follows: an edit within the clock's
# tick of a build would look as old as the build.
age() { touch -d '30 minutes ago' main.bin main.lst main.d 2>/dev/null; }

printf 'main.bin: main.asm\n\t"$(VELK)" -q --deps=main.d main.asm\n-include main.d\n' > Makefile
printf ' org 0\n include "my defs$.inc"\n include "logo.bin"\n ld a,k\n' > main.asm
printf 'k equ 5\n' > 'my defs$.inc'
printf '\001\002' > logo.bin
touch -d '1 hour ago' main.asm 'my defs$.inc' logo.bin

make VELK="$velk" >make.log 2>&1; check "first build" "0 1" "$? $(built)"
check "rules name the include, and its empty rule" 2 "$(grep -c 'my\\ defs\$\$.inc' main.d)"
age
make VELK="$velk" >make.log 2>&1; check "up to date" "0 0" "$? $(built)"
touch 'my defs$.inc'
make VELK="$velk" >make.log 2>&1; check "touched include rebuilds" "0 1" "$? $(built)"
age
touch logo.bin
make VELK="$velk" >make.log 2>&1; check "touched binary include rebuilds" "0 1" "$? $(built)"

# The include is deleted and the source no longer names it.
age
rm logo.bin
printf ' org 0\n include "my defs$.inc"\n ld a,k\n' > main.asm
make VELK="$velk" >make.log 2>&1; check "deleted include" "0 1" "$? $(built)"
check "deleted include is gone from the rules" 0 "$(grep -c logo.bin main.d)"

# An error: the build fails, the rules are there; the fix rebuilds.
age
printf ' org 0\n include "my defs$.inc"\n ld a,k*100\n' > main.asm
make VELK="$velk" >make.log 2>&1; check "error fails the build" "2 1" "$? $(built)"
check "rules written after the error" 2 "$(grep -c 'my\\ defs' main.d)"
age
printf 'k equ 1\n' > 'my defs$.inc'
make VELK="$velk" >make.log 2>&1; check "mended include rebuilds" "0 1" "$? $(built)"
check "bytes" "3e64" "$(od -An -tx1 main.bin | tr -d ' \n')"
exit $fail
