# Sourced by the shell tests. `check NAME EXPECTED ACTUAL` prints ok or FAIL
# and marks the run failed in $fail, which the test exits with at its end;
# `enter_scratch` makes a new directory, removed when the test exits, the
# current one ($work).
fail=0
check() {
  if [ "$2" != "$3" ]; then echo "FAIL: $1: expected [$2] got [$3]"; fail=1; else echo "ok: $1"; fi
}
enter_scratch() {
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  cd "$work" || exit 1
}
