#!/usr/bin/env bash
# Packages the extension as velk-asm-<version>.vsix in editors/vscode, with
# the packaging tool pinned in tools/vsce (installed there by npm ci).
set -euo pipefail
cd "$(dirname "$0")/.."
npm ci --no-audit --no-fund --prefix tools/vsce >/dev/null
npm ci --no-audit --no-fund >/dev/null
# Only the dependencies (the language client) go into the package.
tools/vsce/node_modules/.bin/vsce package --skip-license --allow-missing-repository "$@"
