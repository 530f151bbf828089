# shellcheck shell=bash
# Sourced by the emulator tests. Gives `check` (from support/checks.sh),
# `skip`, `need`, a scratch directory that is the current one and HOME
# (so no user settings of an emulator apply), a private X display,
# background programs that are killed when the test ends, polling with a
# deadline, and symbol values from a listing's symbol table.
. "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

examples="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../examples" && pwd)"
started=()

skip() { echo "skipped: $*"; exit 77; }

# need PROGRAM PACKAGE: skips the test when PROGRAM is not on the path.
need() {
  command -v "$1" >/dev/null 2>&1 || skip "$1 not installed (Debian package $2)"
}

# kill_tree PID: PID and every process below it.
kill_tree() {
  local child
  kill -STOP "$1" 2>/dev/null
  for child in $(pgrep -P "$1" 2>/dev/null); do kill_tree "$child"; done
  kill -KILL "$1" 2>/dev/null
}

# stop_started: ends the background programs; bash's notes on the jobs it
# killed go nowhere.
stop_started() {
  local pid
  for pid in "${started[@]}"; do kill_tree "$pid"; done
  for pid in "${started[@]}"; do wait "$pid"; done
  started=()
} 2>/dev/null

enter_scratch() {
  work="$(mktemp -d)"
  trap 'stop_started; rm -rf "$work"' EXIT
  cd "$work" || exit 1
  export HOME="$work/home"
  mkdir -p "$HOME"
}

# wait_until SECONDS COMMAND...: runs COMMAND every 0.2 s until it succeeds;
# fails once SECONDS have passed.
wait_until() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}

# start_bg PIDVAR COMMAND...: COMMAND in the background, its exit code
# written to $work/PIDVAR.rc when it ends; killed at the end of the test.
start_bg() {
  local var="$1"; shift
  rm -f "$work/$var.rc"
  ( "$@"; echo $? > "$work/$var.rc.new"; mv "$work/$var.rc.new" "$work/$var.rc" ) &
  started+=("$!")
  printf -v "$var" '%s' "$!"
}
ended() { [ -s "$work/$1.rc" ]; }
exit_code() { cat "$work/$1.rc"; }

# start_display: an Xvfb server of our own; DISPLAY names it once it
# accepts clients. Never the user's desktop, where keys would land
# in other windows.
start_display() {
  need Xvfb xvfb
  : > "$work/display"
  Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  started+=("$!")
  if ! wait_until 30 grep -q '[0-9]' "$work/display"; then
    cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1
  fi
  DISPLAY=":$(tr -dc 0-9 < "$work/display")"
  export DISPLAY
  export NO_AT_BRIDGE=1
}

# symbol VAR NAME LISTING: VAR is the value of NAME in the listing's symbol
# table, as 0xHHHH; the test ends when it is not there.
symbol() {
  local v
  v="$(awk -v n="$2" '$1 == n && $2 == ":" { print $3; exit }' "$3")"
  [ -n "$v" ] || { echo "FAIL: no symbol $2 in $3"; exit 1; }
  printf -v "$1" '0x%s' "${v#\$}"
}

# assemble WHAT ARGS...: $velk with ARGS must succeed; its output is shown
# when it does not, and its exit code returned.
assemble() {
  local what="$1" rc; shift
  "$velk" "$@" >"$work/velk.log" 2>&1
  rc=$?
  check "$what" 0 "$rc"
  [ "$rc" = 0 ] || cat "$work/velk.log"
  return "$rc"
}
