#!/usr/bin/env bash
# Configures, builds and runs the whole test suite with one CMake preset
# (default: release; also debug and asan-ubsan).
set -euo pipefail
cd "$(dirname "$0")"
preset="${1:-release}"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"
