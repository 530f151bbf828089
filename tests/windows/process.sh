#!/usr/bin/env bash
# Process-level checks of velk.exe and velk-dos.exe under Wine, where
# Windows reads names otherwise than POSIX: '\' and '/' both separate
# directories, drive letters, names beyond ASCII in UTF-16, one file under
# names that differ in case, device names; and the console and the files
# get the bytes as written. WINEPREFIX and WINEDEBUG come from the test's
# environment; Wine's drive Z: is /.
#   process.sh VELK_EXE VELK_DOS_EXE
set -u
velk="$1"
velkdos="$2"
# Wine converts arguments and names between the locale's bytes and UTF-16.
export LC_ALL=C.UTF-8
unset INCLUDE
. "$(dirname "$0")/../support/checks.sh"
enter_scratch
run() { wine "$@" >out.txt 2>err.txt; }  # run PROGRAM ARGS...: exit code in $?
bytes() { od -An -tx1 -v "$1" 2>/dev/null | tr -d ' \n'; }
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }  # the Windows name of an absolute path
here="$(winpath "$work")"
temps() { find . -name '.*.velk*' | wc -l; }  # temporary outputs left behind
crs() { cat out.txt err.txt "$@" | tr -cd '\r' | wc -c; }  # carriage returns written

run "$velk"; check "no arguments exits 1" 1 $?
grep -q '^Usage: VELK \[-DIcghilmnopqstuvwxz +q\] file$' out.txt; check "usage line" 0 $?
check "console without CR" 0 "$(crs)"

run "$velk" missing; check "missing source exits 2" 2 $?
check "missing source message" "Can't open source file missing.s." "$(cat out.txt)"

printf ' nop\n' > p.asm
run "$velk" -q p.asm; check "assembles" 0 $?
check "binary" "00" "$(bytes p.bin)"
check "listing without CR" 0 "$(crs p.lst)"
check "no temporary file left" 0 "$(temps)"

# An output is replaced only once complete: the new file takes the name, a
# read-only one stays as it was.
printf ' db 1,2\n' > p.asm
ino=$(stat -c %i p.bin)
run "$velk" -q p.asm; check "existing output replaced" "0 0102" "$? $(bytes p.bin)"
check "replacement is a new file" yes "$([ "$(stat -c %i p.bin)" != "$ino" ] && echo yes)"
chmod a-w p.bin
printf ' db 3\n' > p.asm
run "$velk" -q p.asm; check "read-only output exits 2" 2 $?
check "read-only output message" "Can't create output file p.bin." "$(tail -n 1 out.txt)"
check "read-only output kept" "0102" "$(bytes p.bin)"
check "no temporary file after a refusal" 0 "$(temps)"
rm -f p.bin

# The listing or output onto the source is refused under any name Windows
# gives the source: another case, a relative folder, the drive letter.
cp p.asm keep.asm
for name in p.asm P.ASM '.\p.asm' "$here\\p.asm" "$here/P.asm"; do
  run "$velk" -q "-l$name" p.asm; check "listing onto the source as $name refused" 2 $?
  run "$velk" -q "-o$name" p.asm; check "output onto the source as $name refused" 2 $?
done
# A second name of the same file (a hard link) only the file index tells.
ln p.asm hard.asm
run "$velk" -q -lhard.asm p.asm; check "listing onto a hard link of the source refused" 2 $?
cmp -s p.asm keep.asm; check "source intact" 0 $?

# NUL is the null device in any case: nothing is written.
run "$velk" -q -lnul -oNUL p.asm; check "listing and output to NUL" 0 $?
check "no file for NUL" "" "$(ls | grep -i '^nul')"

printf ' include "nul"\n db 1\n' > n.asm
run "$velk" -q n.asm; check "NUL as an include reads as empty" "0 01" "$? $(bytes n.bin)"

run "$velk" -q -lnodir\\x.lst p.asm; check "listing in a missing directory exits 2" 2 $?
mkdir d.asm
run "$velk" -q d.asm; check "directory as source exits 2" 2 $?
run "$velk" -q -ld.asm p.asm; check "directory as listing exits 2" 2 $?
printf ' include "d.asm"\n' > x.asm
run "$velk" -q x.asm; check "directory as include" "3 \"x.asm\",1 : File not found." "$? $(sed -n 2p out.txt)"

# Large reads through the file layer: a 10 MB line, a million lines.
{ head -c 10000000 /dev/zero | tr '\0' ' '; printf '\n nop\n'; } > long.asm
run "$velk" -q long.asm; check "10 MB line" "0 00" "$? $(bytes long.bin)"
{ yes '; x' | head -n 1000000; printf ' nop\n'; } > many.asm
run "$velk" -q many.asm; check "million lines" "0 00" "$? $(bytes many.bin)"

# Include search: the name as written, then the -I paths in order, then the
# INCLUDE entries, separated by ';'; folders with '\' or '/', relative or
# with the drive letter.
mkdir -p ia ib id ie sub
printf ' db 2\n' > ib/x.inc; printf ' db 4\n' > id/x.inc; printf ' db 5\n' > ie/y.inc; printf ' db 6\n' > sub/z.inc
printf ' include "x.inc"\n include "y.inc"\n include "sub\\z.inc"\n include "sub/z.inc"\n' > inc.asm
INCLUDE="$here\\id;ie\\" run "$velk" -q -Iia\\ -Iib\\ inc.asm
check "-I with '\\' before INCLUDE with ';'" "0 02050606" "$? $(bytes inc.bin)"
INCLUDE="$here\\id;ie\\" run "$velk" -q -Iia/ "-I$here\\ib" inc.asm
check "-I with the drive letter" "0 02050606" "$? $(bytes inc.bin)"
INCLUDE="$here\\id;$here/ie" run "$velk" -q inc.asm
check "INCLUDE alone, drive letters" "0 04050606" "$? $(bytes inc.bin)"
INCLUDE="$here\\id;ie\\" run "$velkdos" -q -Iia\\ -Iib\\ inc.asm
check "velk-dos include search" "0 02050606" "$? $(bytes inc.bin)"

# Names beyond ASCII: arguments, names in the source and INCLUDE reach the
# files under their own names.
mkdir 'über' 'çà'
printf ' db 7\n' > 'Maß.inc'; printf ' db 8\n' > 'über/ö.inc'; printf ' db 9\n' > 'çà/é.inc'
printf ' include "Maß.inc"\n include "ö.inc"\n include "é.inc"\n' > 'Grüße.asm'
INCLUDE="$here\\çà" run "$velk" -q -Iüber\\ 'Grüße.asm'
check "non-ASCII names assemble" "0 070809" "$? $(bytes 'Grüße.bin')"
check "non-ASCII listing name" yes "$([ -f 'Grüße.lst' ] && echo yes)"
grep -q -- '- Grüße.asm -' 'Grüße.lst'; check "non-ASCII name in the title" 0 $?
# (In a folder of its own: Windows would give the new files the names of
# the ones velk left, which differ only in case.)
mkdir dos && cp 'Grüße.asm' 'Maß.inc' dos/ && cd dos
INCLUDE="$here\\çà" run "$velkdos" -q -I..\\über\\ 'Grüße.asm'
check "velk-dos lower-cases ASCII alone" "0 070809 grüße.bin grüße.lst" "$? $(bytes 'grüße.bin') $(echo grü*)"
cd ..
printf ' nop\n' > 'Ωmega.asm'
run "$velk" -q 'Ωmega.asm' -o'日本.bin'; check "non-ASCII output name" "0 00" "$? $(bytes '日本.bin')"

# velk-dos: '\' separates directories in the title and in the extension
# removal; velk takes it as an ordinary character of the name.
mkdir x.y
printf ' nop\n' > 'x.y/Prog'
run "$velkdos" -q 'x.y\Prog'; check "velk-dos backslash source" 0 $?
check "velk-dos listing beside the source" yes "$([ -f x.y/prog.lst ] && echo yes)"
sed -n 2p x.y/prog.lst | grep -q -- '- PROG -'; check "velk-dos backslash title" 0 $?
run "$velk" -q 'x.y\Prog'; check "velk backslash listing" yes "$([ -f x.lst ] && echo yes)"

printf ' nop\n bogus\n' > err1.asm
run "$velk" -q err1.asm; check "source error exits 3" 3 $?
check "no binary after an error" no "$([ -f err1.bin ] && echo yes || echo no)"
LC_ALL=C awk 'BEGIN { x = 12345; for (i = 0; i < 8000; i++) {
  x = (x * 16807) % 2147483647; b = x % 256; if (b == 26) b = 10; printf "%c", b } }' > junk.asm
run "$velk" -q junk.asm; rc=$?
check "binary garbage is reported, not a crash" yes "$([ $rc -eq 0 ] || [ $rc -eq 3 ] && echo yes || echo "exit $rc")"

run "$velkdos"; check "velk-dos without arguments exits 1" 1 $?
grep -q '\[1.40\]' out.txt; check "velk-dos version" 0 $?
check "no temporary file at the end" 0 "$(temps)"
exit $fail
