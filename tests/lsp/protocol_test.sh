#!/usr/bin/env bash
# Runs protocol_test.py against velk-lsp; exits 77 when python3 is missing.
set -euo pipefail
command -v python3 >/dev/null || { echo "python3 not installed"; exit 77; }
exec python3 "$(dirname "$0")/protocol_test.py" "${1:?usage: protocol_test.sh VELK_LSP}" -v
