#!/usr/bin/env bash
# The WebAssembly suites: the module against the native velk under Node
# (compare.mjs), then the page in headless Chromium (browser.mjs).
#
#   tests/wasm/run.sh [--build] [NATIVE_VELK]
#
# --build configures and builds the wasm preset first (build/wasm). The
# native velk defaults to build/release/velk, else build/debug/velk. Exits 77
# (skipped) with a message where emscripten, Chromium, Node or a native velk
# is missing.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build=0
if [ "${1:-}" = "--build" ]; then build=1; shift; fi
native="${1:-}"

skip() { echo "SKIP: $*"; exit 77; }
command -v em++ >/dev/null || skip "emscripten (em++) is not installed"
chromium="$(command -v chromium || command -v chromium-browser || true)"
[ -n "$chromium" ] || skip "chromium is not installed"
command -v node >/dev/null || skip "node is not installed"
command -v npm >/dev/null || skip "npm is not installed"
if [ -z "$native" ]; then
  for candidate in "$root/build/release/velk" "$root/build/debug/velk"; do
    if [ -x "$candidate" ]; then native="$candidate"; break; fi
  done
fi
[ -n "$native" ] && [ -x "$native" ] || skip "no native velk to compare with (build the release or debug preset)"

cd "$root"
if [ "$build" = 1 ]; then
  cmake --preset wasm >/dev/null
  cmake --build --preset wasm
fi
site="$root/build/wasm/site"
[ -f "$site/index.html" ] || skip "build/wasm/site is not built (cmake --preset wasm && cmake --build --preset wasm)"

node tests/wasm/compare.mjs --module build/wasm --velk "$native" --root "$root"
node tests/wasm/browser.mjs --site "$site" --chromium "$chromium" --npm "$root/web"
