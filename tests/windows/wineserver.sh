#!/bin/sh
# wineserver.sh start|stop: one wineserver for all the tests under Wine
# (WINEPREFIX and WINEDEBUG come from the test's environment). start makes
# the prefix when it is missing and leaves a persistent server running, so
# that no test pays for Wine's start-up again; stop ends it. Should stop
# never run, the server ends by itself after two idle minutes.
set -eu
: "${WINEPREFIX:?WINEPREFIX must name the tests' Wine prefix}"
case "${1:-}" in
start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wine wineboot -i </dev/null >/dev/null 2>&1
    fi
    # A server left by the build's own use of Wine is replaced.
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    wineserver -p120 </dev/null >/dev/null 2>&1
    # The first program started on it loads Wine's own DLLs once.
    wine cmd /c exit 0 </dev/null >/dev/null 2>&1
    echo "wineserver running for $WINEPREFIX"
    ;;
stop)
    wineserver -k </dev/null >/dev/null 2>&1 || true
    echo "wineserver stopped"
    ;;
*)
    echo "usage: wineserver.sh start|stop" >&2
    exit 2
    ;;
esac
