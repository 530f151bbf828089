#!/usr/bin/env bash
# Where the files of a run land: names too long for the program are refused
# whole with nothing written, a source that is no regular file gets its
# files in the current directory, and output lost on standard output fails
# the run.
set -u
velk="$1"
velkdos="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../support/checks.sh"
enter_scratch

# files: every file under the scratch directory but the captured streams.
files() { find . -type f ! -name out.txt ! -name err.txt | sort | tr '\n' ' '; }
repeat() { printf "%$2s" '' | tr ' ' "$1"; }

d=$(repeat d 100)
mkdir -p "$d/$d/$d"
printf ' nop\n' > p.asm

# Too long a name, given or made from the source's name: the whole name is
# shown, exit 2, and no file of any name appears.
long_deps="$d/$d/$d/out.d"                      # 310 characters
src257="$d/$d/$(repeat p 55)"                    # 257: its listing name has 261
out258="$d/$d/$(repeat o 56)"                    # 258: its debug name has 262
cp p.asm "$src257"
while IFS='|' read -r name prog args want; do
  before=$(files)
  eval "\"\$$prog\" -q $args" >out.txt 2>&1; rc=$?
  check "$name" "2 Can't create output file $(eval echo "$want")." "$rc $(cat out.txt)"
  check "$name: nothing written" "$before" "$(files)"
done <<'EOF'
dependency file over 259|velk|--deps=$long_deps p.asm|$long_deps
output name over 259|velk|-o$long_deps.bin p.asm|$long_deps.bin
listing name over 259|velk|-l$long_deps.lst p.asm|$long_deps.lst
listing made from a long source name|velk|$src257|$src257.lst
debug name made from a long output name|velk|-g -o$out258 p.asm|$out258.dbg
EOF

# A name of 259 characters is taken as it is.
out259="$d/$d/$(repeat o 57)"
"$velk" -q "-o$out259" p.asm >out.txt 2>&1; check "259 characters written" "0 yes" "$? $([ -f "$out259" ] && echo yes)"
rm -f "$out259" p.lst

# velk-dos stops at 79: a source of 78 characters has a listing name of 82.
dos78="$(repeat q 78)"
cp p.asm "$dos78"
before=$(files)
"$velkdos" -q "$dos78" >out.txt 2>&1
check "velk-dos listing name over 79" "2 Can't create output file $dos78.lst." "$? $(cat out.txt)"
check "velk-dos: nothing written" "$before" "$(files)"
"$velk" -q "$dos78" >out.txt 2>&1; check "velk takes the same source" "0 yes" "$? $([ -f "$dos78.lst" ] && echo yes)"
rm -f "$dos78" "$dos78.lst" "$dos78.bin" "$src257"

# A source that is no regular file: its files go to the current directory,
# named after its last part; -l and -o names are used as given.
mkdir sub
mkfifo sub/f.asm
timeout 20 sh -c "printf ' nop\n' > sub/f.asm" & writer=$!
"$velk" -q sub/f.asm >out.txt 2>&1; rc=$?; wait $writer
check "fifo source" "0 yes yes " "$rc $([ -f f.lst ] && echo yes) $([ -f f.bin ] && echo yes) $(ls sub | grep -v '^f.asm$')"
printf ' nop\n' | "$velk" -q /dev/stdin >out.txt 2>&1
check "standard input as source" "0 00 yes" "$? $(od -An -tx1 stdin.bin 2>/dev/null | tr -d ' \n') $([ -f stdin.lst ] && echo yes)"
printf ' db 1\n' | "$velk" -q -lsub/in.lst -osub/in.bin /dev/stdin >out.txt 2>&1
check "standard input with -l and -o" "0 01 yes" "$? $(od -An -tx1 sub/in.bin 2>/dev/null | tr -d ' \n') $([ -f sub/in.lst ] && echo yes)"

# Output lost on standard output: the listing with -l-, or the messages.
if [ -w /dev/full ]; then
  "$velk" -l- p.asm >/dev/full 2>err.txt
  check "listing to a full standard output" "2 Can't write to standard output." "$? $(cat err.txt)"
  "$velk" p.asm >/dev/full 2>err.txt
  check "banner to a full standard output" "2 Can't write to standard output." "$? $(cat err.txt)"
  "$velk" -q p.asm >/dev/full 2>err.txt
  check "nothing printed, nothing lost" "0 " "$? $(cat err.txt)"
fi

exit $fail
