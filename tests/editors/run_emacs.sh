#!/usr/bin/env bash
# editors/emacs/velk-compile.el checked in real Emacs over the reports of
# the assemblers.
#   run_emacs.sh VELK VELK-DOS      (exit 77: no emacs)
set -euo pipefail
command -v emacs >/dev/null || { echo "emacs not installed: skipped"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/capture.sh" "$1" "$2" "$work/captures"
# M-x compile runs the assembler from the cases' directory.
case $1 in /*) velk=$1 ;; */*) velk=$PWD/$1 ;; *) velk=$(command -v "$1") ;; esac
VELK_EMACS="$root/editors/emacs" VELK_TESTS="$here" VELK_CAPTURES="$work/captures" VELK_BIN="$velk" \
  emacs --batch -Q -l "$here/emacs/check.el" </dev/null
