#!/usr/bin/env bash
# The Vim support checked in real Vim over the reports of the assemblers.
#   run_vim.sh VELK VELK-DOS        (exit 77: no vim)
set -euo pipefail
command -v vim >/dev/null || { echo "vim not installed: skipped"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/capture.sh" "$1" "$2" "$work/captures"
# :make runs the assembler from the cases' directory.
case $1 in /*) velk=$1 ;; */*) velk=$PWD/$1 ;; *) velk=$(command -v "$1") ;; esac
status=0
VELK_VIM="$root/editors/vim" VELK_TESTS="$here" VELK_CAPTURES="$work/captures" VELK_ROOT="$root" VELK_BIN="$velk" \
  VELK_RESULT="$work/result" vim -es -u NONE -i NONE -N -S "$here/vim/check.vim" </dev/null || status=$?
if [ -f "$work/result" ]; then cat "$work/result"; else echo "vim wrote no result"; status=1; fi
exit $status
