#!/usr/bin/env bash
# Packages the extension as a .vsix with the packaging tool pinned in
# tools/vsce:
#   package-vsix.sh [--out FILE]     (default: velk-asm-<version>.vsix here)
# The packages of package-lock.json and tools/vsce/package-lock.json are
# installed with npm ci when they are missing (that needs the npm
# registry); once they are there, packaging works offline.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x tools/vsce/node_modules/.bin/vsce ] || npm ci --no-audit --no-fund --prefix tools/vsce >/dev/null
[ -f node_modules/vscode-languageclient/package.json ] || npm ci --no-audit --no-fund >/dev/null
# Only the dependencies (the language client) go into the package. The
# tool lists every file it packs: only its last line is shown, all of it
# when it fails.
if ! report=$(tools/vsce/node_modules/.bin/vsce package --skip-license --allow-missing-repository "$@" 2>&1); then
  printf '%s\n' "$report" >&2
  exit 1
fi
printf '%s\n' "$report" | tail -n 1
