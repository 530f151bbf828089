#!/usr/bin/env bash
# Runs the assemblers over the error cases of cases/ in every report form
# and keeps what they print: OUT/<case>.<form>.txt for velk (forms velk,
# gnu, vc) and OUT/<case>.dos-gnu.txt for velk-dos. The cases are copied to
# OUT/src and assembled there, so the reports name them relative to it.
#   capture.sh VELK VELK-DOS OUT
set -euo pipefail
# A program named with a directory is taken from the current one, a bare
# name from PATH: the runs happen elsewhere.
program() { case $1 in /*) echo "$1" ;; */*) echo "$PWD/$1" ;; *) command -v "$1" ;; esac; }
velk=$(program "$1") velk_dos=$(program "$2") out=$3
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out/src"
cp -R "$here/cases/." "$out/src/"
cd "$out/src"
for source in *.asm; do
  case=${source%.asm}
  for form in velk gnu vc; do
    # Exit code 3 (errors in a pass) is what these cases are for.
    "$velk" --error-format=$form "$source" >"$out/$case.$form.txt" 2>/dev/null || true
  done
  "$velk_dos" --error-format=gnu "$source" >"$out/$case.dos-gnu.txt" 2>/dev/null || true
done
