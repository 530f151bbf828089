#!/usr/bin/env bash
# Process-level checks of both programs: exit codes, files on disk and the
# standard streams, which only a real process shows.
set -u
velk="$1"
velkdos="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/checks.sh"
enter_scratch

"$velk" >out.txt 2>&1; check "no arguments exits 1" 1 $?
grep -q '^Usage: VELK \[-DIcghilmnopqstuvwxz +q\] file$' out.txt; check "usage line" 0 $?

"$velk" missing >out.txt 2>&1; check "missing source exits 2" 2 $?
check "missing source message" "Can't open source file missing.s." "$(cat out.txt)"

printf ' nop\n' > p.asm
"$velk" -q p.asm >out.txt 2>&1; check "assembles" 0 $?
check "listing created" yes "$([ -f p.lst ] && echo yes)"
check "binary written" "00" "$(od -An -tx1 p.bin | tr -d ' \n')"

cp p.asm keep.asm
"$velk" -q -lp.asm p.asm >out.txt 2>&1; check "listing onto the source refused" 2 $?
cmp -s p.asm keep.asm; check "source intact" 0 $?

if [ -w /dev/full ]; then
  "$velk" -q -o/dev/full p.asm >out.txt 2>&1; check "write error on output exits 2" 2 $?
  check "write error message" "Can't create output file /dev/full." "$(tail -n 1 out.txt)"
fi

"$velk" -q -lnodir/x.lst p.asm >out.txt 2>&1; check "listing in a missing directory exits 2" 2 $?

mkdir d.asm
"$velk" -q d.asm >out.txt 2>&1; check "directory as source exits 2" 2 $?

printf ' nop\n' > u.asm; chmod 000 u.asm
if [ ! -r u.asm ]; then
  "$velk" -q u.asm >out.txt 2>&1; check "unreadable source exits 2" 2 $?
fi

head -c 4000 /dev/urandom > junk.asm
"$velk" -q junk.asm >out.txt 2>&1; rc=$?
[ $rc -eq 0 ] || [ $rc -eq 3 ]; check "binary garbage is reported, not a crash" 0 $?

# Include search: the name as written, then the -I paths in order, then INCLUDE.
mkdir -p ia ib id
printf ' db 2\n' > ib/x.inc; printf ' db 4\n' > id/x.inc; printf ' db 5\n' > id/y.inc
printf ' include "x.inc"\n include "y.inc"\n' > inc.asm
INCLUDE=id/ "$velk" -q -Iia/ -Iib/ inc.asm >out.txt 2>&1; check "-I paths before INCLUDE" "0205" "$(od -An -tx1 inc.bin | tr -d ' \n')"
INCLUDE=id/ "$velk" -q inc.asm >out.txt 2>&1; check "INCLUDE alone" "0405" "$(od -An -tx1 inc.bin | tr -d ' \n')"

# -lv names the listing v (with a pass-2 listing); it does not set -v.
"$velk" -lv p.asm >out.txt 2>&1; check "-lv output" "VELK Assembler for i8080 [1.42].  Copyright (c) VELK developers" "$(cat out.txt)"
grep -q '^0000 : 00 ' v; check "-lv listing holds pass 2" 0 $?

# velk-dos: backslash and colon separate directories in the title and in the
# extension removal; velk takes them as ordinary characters.
printf ' nop\n' > 'x.y\Prog'
"$velkdos" -q 'x.y\Prog' >out.txt 2>&1; check "velk-dos backslash source" 0 $?
check "velk-dos backslash listing" yes "$([ -f 'x.y\prog.lst' ] && echo yes)"
sed -n 2p 'x.y\prog.lst' | grep -q -- '- PROG -'; check "velk-dos backslash title" 0 $?
"$velk" -q 'x.y\Prog' >out.txt 2>&1; check "velk backslash listing" yes "$([ -f x.lst ] && echo yes)"
printf ' nop\n' > 'c:Two.asm'
"$velkdos" -q 'c:Two.asm' >out.txt 2>&1; check "velk-dos colon listing" yes "$([ -f 'c:two.lst' ] && echo yes)"
sed -n 2p 'c:two.lst' | grep -q -- '- TWO.ASM -'; check "velk-dos colon title" 0 $?

"$velkdos" >out.txt 2>&1; check "velk-dos without arguments exits 1" 1 $?
grep -q '\[1.40\]' out.txt; check "velk-dos version" 0 $?

# --version: the program's name and version on standard output alone, exit 0;
# velk-lsp (built beside velk) answers --version and --help the same way.
lsp="$(dirname "$velk")/velk-lsp"
version=$(sed -n 's/^VELK Assembler for i8080 \[\([0-9.]*\)\]\..*/\1/p' v | head -n 1)
for prog in "$velk" "$velkdos" "$lsp"; do
  name=$(basename "$prog")
  "$prog" --version >out.txt 2>err.txt; rc=$?
  check "$name --version" "0 $name $version|" "$rc $(cat out.txt)|$(cat err.txt)"
done
"$lsp" --help </dev/null >out.txt 2>err.txt; rc=$?
check "velk-lsp --help" "0 yes|" "$rc $(grep -q 'Language Server Protocol' out.txt && grep -q -- '--version' out.txt && echo yes)|$(cat err.txt)"

# The progress text on standard error: kept by the native report form, left
# out by the one-line forms unless standard error is a terminal (three per
# pass here; script(1) gives the run a terminal).
for i in $(seq 300); do echo ' nop'; done > long.asm
for form in velk gnu vc; do
  "$velk" --error-format=$form long.asm >out.txt 2>err.txt
  check "progress text with --error-format=$form on a pipe" "$([ $form = velk ] && echo 6 || echo 0)" "$(grep -o 'Reading line' err.txt | wc -l)"
done
if script -qec true /dev/null >/dev/null 2>&1; then
  script -qec "'$velk' --error-format=gnu long.asm 2>&1 >/dev/null" /dev/null >tty.txt 2>&1
  check "progress text with --error-format=gnu on a terminal" 6 "$(grep -o 'Reading line' tty.txt | wc -l)"
fi

# Where the files of a run land, in a scratch directory of its own.
"$here/output_names.sh" "$velk" "$velkdos" || fail=1

exit $fail
