#!/usr/bin/env bash
# The Neovim recipes of editors/neovim in real Neovim with velk-lsp: the
# 0.7 recipe always, the 0.8 one when Neovim is 0.8 or later.
#   run_nvim.sh VELK-LSP        (exit 77: no nvim)
set -euo pipefail
command -v nvim >/dev/null || { echo "nvim not installed: skipped"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
case $1 in /*) lsp=$1 ;; */*) lsp=$PWD/$1 ;; *) lsp=$(command -v "$1") ;; esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A project whose velk.args selects the Z80, with an include in a
# subdirectory, and a second project beside it.
mkdir -p "$work/project/lib" "$work/other" "$work/bin"
printf -- '-x\n' >"$work/project/velk.args"
printf -- '-x2\n' >"$work/other/velk.args"
printf '        include "lib/defs.inc"\n        ldir\n        ld a,count\n        jp start\n        ld a,300\n' >"$work/project/main.asm"
printf 'count   equ 3\nstart:  nop\n' >"$work/project/lib/defs.inc"
printf '        nop\n' >"$work/other/prog.asm"
ln -s "$lsp" "$work/bin/velk-lsp"
snippets=(velk-lsp-0.7.lua)
if nvim --headless -u NONE -c 'lua if vim.fn.has("nvim-0.8") == 1 then vim.cmd("qall!") else vim.cmd("cquit!") end' 2>/dev/null; then
  snippets+=(velk-lsp-0.8.lua)
fi
status=0
for snippet in "${snippets[@]}"; do
  (cd "$work" && PATH="$work/bin:$PATH" VELK_SNIPPET="$root/editors/neovim/$snippet" VELK_WORK="$work" \
    VELK_RESULT="$work/result" nvim --headless -u NONE -i NONE -n \
    --cmd "set runtimepath^=$root/editors/vim" -c 'filetype on' -c "luafile $here/nvim/check.lua" </dev/null >/dev/null 2>&1) || status=1
  echo "$snippet:"
  if [ -f "$work/result" ]; then cat "$work/result"; else echo "nvim wrote no result"; status=1; fi
  rm -f "$work/result"
done
exit $status
