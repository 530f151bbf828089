#!/usr/bin/env bash
# The VS Code extension's tests (node --test) with the reports of the
# assemblers. They need the packages of editors/vscode/package-lock.json:
#   npm ci --prefix editors/vscode
#   run_vscode.sh VELK VELK-DOS     (exit 77: no node or no packages)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
extension=$(cd "$here/../../editors/vscode" && pwd)
command -v node >/dev/null || { echo "node not installed: skipped"; exit 77; }
for package in vscode-textmate vscode-oniguruma vscode-languageclient; do
  [ -d "$extension/node_modules/$package" ] || {
    echo "$package missing (npm ci --prefix editors/vscode): skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/capture.sh" "$1" "$2" "$work/captures"
# The README's tasks run the assembler as "velk" from PATH.
case $1 in /*) velk=$1 ;; */*) velk=$PWD/$1 ;; *) velk=$(command -v "$1") ;; esac
cd "$extension"
VELK_CAPTURES="$work/captures" VELK_BIN="$velk" node --test test/*.test.js
