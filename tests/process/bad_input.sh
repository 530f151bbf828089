#!/usr/bin/env bash
# Bad input at the process level, one row per class: every run ends quickly
# with its report and exit code, never a signal, a hang or a damaged file.
# Both programs go through every row; velk-dos shows source names in lower
# case.
set -u
velk="$(realpath "$1")"
velkdos="$(realpath "$2")"
. "$(dirname "$0")/../support/checks.sh"
work="$(mktemp -d)"
full="$work/full"   # a small file system (or a file size limit) for the outputs
mounted=0
cleanup() {
  if [ "$mounted" = 1 ]; then umount "$full" 2>/dev/null || umount -l "$full"; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
cd "$work" || exit 1

# run PROGRAM ARGS...: at most 10 s (a timeout shows as exit 124); the
# standard streams go to out.txt; sets rc and ms (elapsed milliseconds).
run() {
  local t0
  t0=$(date +%s%N)
  timeout 10 "$@" >out.txt 2>&1
  rc=$?
  ms=$(( ($(date +%s%N) - t0) / 1000000 ))
}
in_time() {  # in_time NAME: the last run took at most 2 s
  check "$1 ends in time" ok "$([ "$ms" -le 2000 ] && echo ok || echo "$ms ms")"
}
bytes() { od -An -tx1 -v "$1" 2>/dev/null | tr -d ' \n'; }
temps() { find "$1" -maxdepth 1 -name '.*.velk*-*' -printf '%f\n'; }  # hidden temporary outputs

# Inputs shared by both programs.
# Pseudo-random bytes from a fixed seed (Park-Miller, exact in any awk); a
# control-Z would end the file at once, so it becomes a line end instead.
LC_ALL=C awk 'BEGIN { x = 12345; for (i = 0; i < 8000; i++) {
  x = (x * 16807) % 2147483647; b = x % 256; if (b == 26) b = 10; printf "%c", b } }' > Junk.ASM
{ head -c 10000000 /dev/zero | tr '\0' ' '; printf '\n nop\n'; } > long.asm
{ yes '; x' | head -n 1000000; printf ' nop\n'; } > many.asm
# 64 KiB of code with a label on every line: each output file is far larger
# than the 16 KiB the full-disk rows allow.
awk 'BEGIN { for (i = 0; i < 4096; i++) { printf "b%04d:\tdb", i
  for (j = 0; j < 16; j++) printf "%s%d", (j ? "," : " "), (i * 16 + j) % 256; printf "\n" } }' > big.asm
mkdir SomeDir
printf ' include "SomeDir"\n' > X.asm
printf ' include "/dev/zero"\n' > Zero.asm
ln -s /dev/urandom rnd.bin; printf ' include "rnd.bin"\n' > rnd.asm
ln -s /dev/zero z.hex; printf ' include "z.hex"\n' > zhex.asm
printf ' db 1,2,3\n' > p.asm
printf ' nop\n bogus\n' > err1.asm
printf ' db big\nbig equ 300\n' > err2.asm
printf 'rec\tmacro\n\trec\n\trec\n\tendm\n\trec\n' > rec2.asm
printf 'rec\tmacro\n\trec\n\trec\n\trec\n\tendm\n\trec\n' > rec3.asm
printf ' include "self.asm"\n include "self.asm"\n' > self.asm
awk 'BEGIN { for (i = 0; i < 10; i++) { printf "m%d\tmacro\n", i
  for (k = 0; k < 10; k++) printf "\tm%d\n", (i + 1) % 10; printf "\tendm\n" } printf "\tm0\n" }' > ring.asm
awk 'BEGIN { for (i = 0; i < 9; i++) { printf "m%d\tmacro\n", i
  for (k = 0; k < 10; k++) printf "\tm%d\n", i + 1; printf "\tendm\n" }
  printf "m9\tmacro\n\tnop\n\tendm\n\tm0\n" }' > fan.asm

# Full disk: a 16 KiB tmpfs when mounting is permitted, else a 16 KiB file
# size limit with SIGXFSZ ignored, so that the write fails with EFBIG.
mkdir "$full"
if mount -t tmpfs -o size=16k tmpfs "$full" 2>/dev/null; then
  mounted=1; disk="tmpfs"; echo "note: full disk through a 16 KiB tmpfs"
elif (ulimit -f 16) 2>/dev/null; then
  disk="fsize"; echo "note: full disk through a 16 KiB file size limit"
else
  disk=""
  echo "skipped: full-disk rows (no tmpfs mount and no file size limit)"
fi
limited() {  # limited PROGRAM ARGS...: run with the outputs on the full disk
  if [ "$disk" = fsize ]; then run bash -c 'ulimit -f 16 && trap "" XFSZ && exec "$@"' - "$@"; else run "$@"; fi
}
# ulimit -v cannot hold a sanitizer build, whose shadow memory alone is larger.
{ (ulimit -v 1000000 && exec "$velk") >/dev/null; } 2>/dev/null
if [ $? -eq 1 ]; then
  vmem=1; truncate -s 3G huge.asm   # sparse
else
  vmem=0; echo "skipped: out-of-memory row (the program does not start under ulimit -v)"
fi

{ printf 'm0 macro\n org 0\n db 0\n endm\n'
  for i in 1 2 3 4 5 6 7 8; do
    printf 'm%d macro\n' $i; for _ in 1 2 3 4 5 6 7 8 9 10; do printf ' m%d\n' $((i - 1)); done; printf ' endm\n'
  done
  printf ' m8\n'; } > errors.asm

for prog in "$velk" "$velkdos"; do
  if [ "$prog" = "$velk" ]; then p=velk; shown() { echo "$1"; }; else p="velk-dos"; shown() { echo "$1" | tr '[:upper:]' '[:lower:]'; }; fi

  # 1. Binary garbage: each error reported with a location naming the source
  # (a pair, or the undefined-label line), and no output file.
  run "$prog" -q Junk.ASM
  check "$p garbage exits 0 or 3" yes "$([ $rc -eq 0 ] || [ $rc -eq 3 ] && echo yes || echo "exit $rc")"
  [ $rc -eq 3 ] && check "$p garbage writes no binary" "" "$(ls -d Junk.bin junk.bin 2>/dev/null)"
  errors=$(tail -n 1 out.txt | LC_ALL=C sed -n 's/^[0-9]* lines read, \([0-9]*\) errors\{0,1\} in pass [12]\.$/\1/p')
  name=$(shown Junk.ASM)
  located=$(LC_ALL=C grep -a -c -E "^(\"$name\",[0-9]+( \([^)]*\))?|File $name, Line [0-9]+|VK80) : " out.txt)
  check "$p garbage reports one location per error" "${errors:-summary}" "$located"

  # 2, 3. A 10 MB line and a million lines.
  rm -f long.bin many.bin
  run "$prog" -q long.asm
  check "$p 10 MB line" "0 00" "$rc $(bytes long.bin)"; in_time "$p 10 MB line"
  run "$prog" -q many.asm
  check "$p million lines" "0 00" "$rc $(bytes many.bin)"; in_time "$p million lines"

  # 4. A directory as the source (the name then tried with the extensions,
  # the last of them reported) and as an include.
  run "$prog" -q SomeDir
  check "$p directory as source" "2 Can't open source file $(shown SomeDir).s." "$rc $(cat out.txt)"
  run "$prog" -q X.asm
  check "$p directory as include" "3 1: include \"SomeDir\"
\"$(shown X.asm)\",1 : File not found.
1 lines read, 1 error in pass 1." "$rc $(cat out.txt)"

  # 5. FIFOs with a writer, as the source and as an include.
  rm -f fifo.asm fifo.inc fifo.bin inc.bin
  mkfifo fifo.asm fifo.inc
  timeout 10 sh -c "printf ' db 7\n' > fifo.asm" & writer=$!
  run "$prog" -q fifo.asm; wait $writer
  check "$p FIFO as source" "0 07" "$rc $(bytes fifo.bin)"
  printf ' include "fifo.inc"\n' > inc.asm
  timeout 10 sh -c "printf ' db 8\n' > fifo.inc" & writer=$!
  run "$prog" -q inc.asm; wait $writer
  check "$p FIFO as include" "0 08" "$rc $(bytes inc.bin)"

  # 6. Endless devices: a source, or a source include, is read up to its bound
  # (No memory.); a binary include takes its 16384 bytes; a hex include finds
  # no valid line. The listing of /dev/zero is kept out of /dev.
  run "$prog" -q -lzero.lst -onul /dev/zero
  check "$p /dev/zero as source" "4 VK80 : No memory." "$rc $(cat out.txt)"; in_time "$p /dev/zero as source"
  run "$prog" -q Zero.asm
  check "$p /dev/zero as include" "4 1: include \"/dev/zero\"
\"$(shown Zero.asm)\",1 : No memory." "$rc $(cat out.txt)"; in_time "$p /dev/zero as include"
  rm -f rnd.bin.out; run "$prog" -q -ornd.bin.out rnd.asm
  check "$p /dev/urandom as binary include" "0 16384" "$rc $(wc -c < rnd.bin.out 2>/dev/null)"
  run "$prog" -q zhex.asm
  check "$p /dev/zero as hex include" "3 1: include \"z.hex\"
\"zhex.asm\",1 : Invalid line in S-records or intel-hex include file.
1 lines read, 1 error in pass 1." "$rc $(cat out.txt)"

  # 7. Out of memory on a 3 GB source.
  if [ $vmem = 1 ]; then
    run bash -c 'ulimit -v 1000000 && exec "$@"' - "$prog" -q huge.asm
    check "$p out of memory" "4 VK80 : No memory." "$rc $(cat out.txt)"; in_time "$p out of memory"
  fi

  # 8. A full disk for each output file: reported, and neither the target nor
  # a temporary file is left. The listing and output go there by name; the
  # debug file goes beside the output, so both fail, the output reported first.
  if [ -n "$disk" ]; then
    while IFS='|' read -r kind args expected; do
      # shellcheck disable=SC2086
      limited "$prog" -q $args big.asm
      check "$p full disk: $kind" "2 $(printf '%b' "$expected")" "$rc $(cat out.txt)"
      check "$p full disk: $kind leaves nothing" "" "$(ls -A full)"
      rm -rf full/* full/.[!.]*
    done <<'ROWS'
listing|-lfull/big.lst -onul|Can't create output file full/big.lst.
binary|-ofull/big.bin|Can't create output file full/big.bin.
S-records|-s -ofull/big.s19|Can't create output file full/big.s19.
Intel hex|-s2 -ofull/big.hex|Can't create output file full/big.hex.
debug file|-g -ofull/big.bin|Can't create output file full/big.bin.\nCan't create output file full/big.dbg.
ROWS

    # 9. An earlier file at the target keeps its bytes when the write fails.
    echo old > full/big.s19
    limited "$prog" -q -s -ofull/big.s19 big.asm
    check "$p full disk keeps the earlier file" "2 old big.s19" "$rc $(cat full/big.s19) $(ls -A full)"
    rm -rf full/* full/.[!.]*
  fi
  # 9. Errors in pass 1 or pass 2 leave an earlier binary untouched; a
  # successful run replaces it and keeps its mode.
  for src in err1 err2; do
    echo old > $src.bin
    run "$prog" -q $src.asm
    check "$p $src keeps the earlier binary" "3 old" "$rc $(cat $src.bin)"
  done
  echo old > p.bin; chmod 640 p.bin
  run "$prog" -q p.asm
  check "$p success replaces the binary, mode kept" "0 010203 640" "$rc $(bytes p.bin) $(stat -c %a p.bin)"

  # 10. Special targets are written directly.
  check "$p -o/dev/stdout on a pipe" "010203" "$(timeout 10 "$prog" -q -o/dev/stdout p.asm | od -An -tx1 | tr -d ' \n')"
  timeout 10 "$prog" -q -o/dev/stdout p.asm > stdout.bin; rc=$?
  check "$p -o/dev/stdout into a file" "0 010203 yes" "$rc $(bytes stdout.bin) $([ -f stdout.bin ] && [ ! -L stdout.bin ] && echo yes)"
  run "$prog" -q -l- p.asm
  check "$p -l- lists to standard output" "0 1 no" "$rc $(grep -c '^0000 : 010203 ' out.txt) $([ -e ./- ] && echo yes || echo no)"
  rm -f fifo.out got
  mkfifo fifo.out
  timeout 10 cat fifo.out > got & reader=$!
  run "$prog" -q -ofifo.out p.asm; wait $reader
  check "$p FIFO as output" "0 010203 fifo" "$rc $(bytes got) $([ -p fifo.out ] && echo fifo)"
  rm -f p.bin
  run "$prog" -q -onul p.asm
  check "$p -onul writes no file" "0 " "$rc $(ls -d nul* NUL* p.bin 2>/dev/null)"

  # 11. Runaway expansion: one report per line of the main file, at once.
  while IFS='|' read -r name args expected; do
    # shellcheck disable=SC2086
    run "$prog" -q $args $name.asm
    check "$p runaway $name" "3 $(printf '%b' "$expected")" "$rc $(cat out.txt)"
    in_time "$p runaway $name"
  done <<'ROWS'
rec2||1:\trec\n"rec2.asm",5 (rec) : Include file nesting limit reached.\n5 lines read, 1 error in pass 1.
rec3||1:\trec\n"rec3.asm",6 (rec) : Include file nesting limit reached.\n6 lines read, 1 error in pass 1.
self||1: include "self.asm"\n"self.asm",1 : Include file nesting limit reached.\n1: include "self.asm"\n"self.asm",1 : Include file nesting limit reached.\n40 lines read, 2 errors in pass 1.
ring||1:\tm9\n"ring.asm",121 (m8) : Include file nesting limit reached.\n121 lines read, 1 error in pass 1.
fan|--limit-expansion-lines=1000|1:\tnop\n"fan.asm",112 (m9) : Expansion limit reached: 1000 lines from macros and includes in one pass.\n112 lines read, 1 error in pass 1.
ROWS

  # 12. Runaway errors: nine macros, each invoking the one before ten times,
  # each line an error; the 10000th report (by default) ends the pass.
  run "$prog" -q errors.asm
  check "$p runaway errors" "3 20002 Error limit reached: 10000 errors.|101 lines read, 10000 errors in pass 1." \
    "$rc $(wc -l <out.txt) $(tail -n 2 out.txt | tr '\n' '|' | sed 's/|$//')"
  in_time "$p runaway errors"
done
rm -f huge.asm

check "no temporary file left" "" "$(temps .)"
exit $fail
