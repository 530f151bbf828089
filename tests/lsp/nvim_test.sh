#!/usr/bin/env bash
# Neovim's built-in LSP client, headless, against velk-lsp: diagnostics, a
# hover, a rename applied to the buffer and semantic tokens (nvim_client.lua). Exits 77 when nvim is not installed.
set -euo pipefail
server="${1:?usage: nvim_test.sh VELK_LSP}"
command -v nvim >/dev/null || { echo "nvim not installed"; exit 77; }
here="$(cd "$(dirname "$0")" && pwd)"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
printf '\torg 256\n\tld a,(ix+5)\n\tfoo bar\n' > "$dir/prog.asm"
printf 'start:\tld a,5\n\tjp start\n' > "$dir/nav.asm"
export VELK_LSP="$server" VELK_DIR="$dir" HOME="$dir" XDG_STATE_HOME="$dir" XDG_DATA_HOME="$dir"
timeout 60 nvim --headless -u NONE -i NONE -n -c "luafile $here/nvim_client.lua"
echo "nvim client: diagnostics, hover, rename and semantic tokens as expected"
