#!/usr/bin/env bash
# Compares VELK with GNU as for the z80 and pasmo on the sources bench/gen.py
# writes: first that all three give the same bytes for every source a peer
# can read (a difference fails the run), then their speed with hyperfine and
# their peak memory on the large source; prints a Markdown table.
#
# Usage: bench/run.sh [--quick] [--before=path/to/old/velk] [path/to/velk]
#                                                   (default build/release/velk)
#
# --before=OLD times a second VELK program (the build before a change)
# beside the first, in the same rounds, with the same commands: it must give
# the same bytes as VELK, and the table gains its column and the ratio
# VELK/before (below 1: the change made VELK faster).
#
# Times are taken in many short rounds (at most 12 runs of a command each,
# at least 3), the commands in another order each round, and each cell is
# the median of all its runs: on a shared machine a busy spell of a few
# seconds then falls on every command alike instead of on one command's
# batch. --quick writes small sources and runs
# each command twice, in one round: it keeps this script working in CI and
# asserts no time.
# Exit codes: 0 done, 1 a difference or a refused source, 77 a tool is missing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
quick=0
before=
while [ $# -gt 0 ]; do
    case $1 in
        --quick) quick=1 ;;
        --before=*) before=${1#--before=} ;;
        -*)
            echo "bench: unknown option $1"
            exit 1
            ;;
        *) break ;;
    esac
    shift
done
velk=${1:-$here/../build/release/velk}
for program in "$velk" ${before:+"$before"}; do
    if [ ! -x "$program" ]; then
        echo "bench: no VELK program at $program"
        exit 1
    fi
done
velk=$(realpath "$velk")
[ -n "$before" ] && before=$(realpath "$before")

gas=z80-unknown-coff-as
ld=z80-unknown-coff-ld
objcopy=z80-unknown-coff-objcopy
missing=()
for tool in hyperfine pasmo $gas $ld $objcopy python3; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
[ -x /usr/bin/time ] || missing+=(/usr/bin/time)
if [ ${#missing[@]} -gt 0 ]; then
    echo "bench: not installed: ${missing[*]}: skipped"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$work/src
results=$work/results
mkdir -p "$results"

if [ $quick = 1 ]; then
    scale=0.02
    timing=(--warmup 1 --runs 2 --style none)
    rounds=1
    rss_runs=1
else
    scale=1
    timing=(--warmup 1 --min-runs 3 --max-runs 12 --style basic)
    rounds=15
    rss_runs=5
fi
load=$(cut -d' ' -f1-3 /proc/loadavg)
python3 "$here/gen.py" --scale $scale "$src"
cd "$src"

# The commands, as words for hyperfine -N (no shell between it and the
# program). The GNU as command is `as` alone; ld and objcopy only make the
# binary for the byte check.
velk_cmd() { printf '%q -x -n -q -z -o%q.velk.bin %q.asm' "$velk" "$1" "$1"; }
before_cmd() { printf '%q -x -n -q -z -o%q.before.bin %q.asm' "$before" "$1" "$1"; }
gas_cmd() { printf '%q -o %q.o %q.asm' "$gas" "$1" "$1"; }
pasmo_cmd() { printf 'pasmo %q.asm %q.pasmo.bin' "$1" "$1"; }
velk_list_cmd() { printf '%q -x -n -q -z -c -l -o%q.velk.bin %q.asm' "$velk" "$1" "$1"; }
before_list_cmd() { printf '%q -x -n -q -z -c -l -o%q.before.bin %q.asm' "$before" "$1" "$1"; }
gas_list_cmd() { printf '%q -al=%q.gas.lst -o %q.o %q.asm' "$gas" "$1" "$1" "$1"; }

benchmarks=(tiny code large padded macro include)
gas_reads() { [ "$1" != macro ]; }   # GNU as has a macro syntax of its own

failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# run NAME LOG COMMAND: runs COMMAND (words), keeps its output in LOG.
run() {
    local log=$1
    shift
    "$@" >"$log" 2>&1
}

# Explains a difference: the first differing bytes with the VELK source lines.
explain() {
    local name=$1 peer_bin=$2
    "$velk" -x -n -q -z -l"$name.diff.lst" -o"$name.diff.bin" "$name.asm" >/dev/null 2>&1 || true
    python3 "$here/report.py" diff "$name.velk.bin" "$peer_bin" "$name.diff.lst"
}

compare() {
    local name=$1 peer=$2 peer_bin=$3
    if cmp -s "$name.velk.bin" "$peer_bin"; then
        echo "ok   $name: VELK and $peer agree ($(stat -c %s "$peer_bin") bytes)"
    else
        fail "$name: VELK and $peer give different bytes"
        cmp "$name.velk.bin" "$peer_bin" || true
        explain "$name" "$peer_bin"
    fi
}

echo "== bytes (sources of bench/gen.py --scale $scale)"
for name in "${benchmarks[@]}"; do
    if ! eval run "$name.velk.out" "$(velk_cmd "$name")"; then
        fail "$name: VELK refused the source"
        head -20 "$name.velk.out"
        continue
    fi
    if [ -n "$before" ]; then
        if ! eval run "$name.before.out" "$(before_cmd "$name")"; then
            fail "$name: VELK before refused the source"
            head -20 "$name.before.out"
        elif cmp -s "$name.velk.bin" "$name.before.bin"; then
            echo "ok   $name: VELK and VELK before agree"
        else
            fail "$name: VELK and VELK before give different bytes"
            cmp "$name.velk.bin" "$name.before.bin" || true
            explain "$name" "$name.before.bin"
        fi
    fi
    if eval run "$name.pasmo.out" "$(pasmo_cmd "$name")"; then
        compare "$name" pasmo "$name.pasmo.bin"
    else
        fail "$name: pasmo refused the source"
        head -20 "$name.pasmo.out"
    fi
    gas_reads "$name" || continue
    if eval run "$name.gas.out" "$(gas_cmd "$name")" &&
        run "$name.ld.out" "$ld" -Ttext=0 -o "$name.coff" "$name.o" &&
        run "$name.objcopy.out" "$objcopy" -O binary "$name.coff" "$name.gas.bin"; then
        compare "$name" "GNU as" "$name.gas.bin"
    else
        fail "$name: GNU as refused the source"
        cat "$name".gas.out "$name".ld.out "$name".objcopy.out 2>/dev/null | head -20
    fi
done
# One program written four ways.
for name in large padded include; do
    if [ -f "$name.velk.bin" ] && [ -f code.velk.bin ]; then
        cmp -s "$name.velk.bin" code.velk.bin || fail "$name: VELK gives other bytes than for code.asm, the same program"
    fi
done
# The listings of the last benchmark.
if [ -n "$before" ]; then
    if ! eval run large.before.out "$(before_list_cmd large)" || [ ! -s large.lst ]; then
        fail "large: VELK before wrote no listing"
    fi
fi
if ! eval run large.velk.out "$(velk_list_cmd large)" || [ ! -s large.lst ]; then
    fail "large: VELK wrote no listing"
fi
if ! eval run large.gas.out "$(gas_list_cmd large)" || [ ! -s large.gas.lst ]; then
    fail "large: GNU as wrote no listing"
fi
if [ $failures != 0 ]; then
    echo "bench: $failures failures; no timing"
    exit 1
fi

# Each benchmark runs in rounds, the commands in another order each round,
# so that a busy spell of a shared machine falls on all of them alike; the
# table takes the median of all rounds' runs.
# time_round NAME ROUND (-n LABEL COMMAND)...: one round of NAME, the
# commands rotated by ROUND.
time_round() {
    local name=$1 round=$2
    shift 2
    local labels=() cmds=() args=()
    while [ $# -gt 0 ]; do
        labels+=("$2")
        cmds+=("$3")
        shift 3
    done
    local n=${#labels[@]} k
    for ((i = 0; i < n; i++)); do
        k=$(((i + round) % n))
        args+=(-n "${labels[k]}" "${cmds[k]}")
    done
    hyperfine -N "${timing[@]}" --export-json "$results/$name.$round.json" "${args[@]}"
}

echo "== times ($rounds rounds)"
for round in $(seq 1 $rounds); do
    for name in "${benchmarks[@]}"; do
        commands=(-n VELK "$(velk_cmd "$name")")
        [ -n "$before" ] && commands+=(-n "VELK before" "$(before_cmd "$name")")
        gas_reads "$name" && commands+=(-n "GNU as" "$(gas_cmd "$name")")
        commands+=(-n pasmo "$(pasmo_cmd "$name")")
        echo "-- $name, round $round"
        time_round "$name" "$round" "${commands[@]}"
    done
    echo "-- large with a listing, round $round"
    commands=(-n VELK "$(velk_list_cmd large)")
    [ -n "$before" ] && commands+=(-n "VELK before" "$(before_list_cmd large)")
    time_round listing "$round" "${commands[@]}" -n "GNU as" "$(gas_list_cmd large)"
done

echo "== peak RSS on large"
tools=(VELK)
[ -n "$before" ] && tools+=(VELK_before)
for tool in "${tools[@]}" GNU_as pasmo; do
    case $tool in
        VELK) cmd=$(velk_cmd large) ;;
        VELK_before) cmd=$(before_cmd large) ;;
        GNU_as) cmd=$(gas_cmd large) ;;
        pasmo) cmd=$(pasmo_cmd large) ;;
    esac
    for _ in $(seq $rss_runs); do
        eval /usr/bin/time -f %M -o "$work/rss" "$cmd" >/dev/null 2>&1
        cat "$work/rss" >>"$results/rss-$tool.txt"
    done
done

{
    echo
    echo "Sources: \`bench/gen.py --scale $scale\` (large: $(wc -l <large.asm) lines, $(stat -c %s large.velk.bin) bytes of code)."
    echo "Commands, run in the source directory with hyperfine -N ${timing[*]}, in $rounds round(s), each in another order:"
    echo "VELK \`velk -x -n -q -z -oNAME.velk.bin NAME.asm\` (with \`-c -l\` for the listing),"
    echo "GNU as \`$gas -o NAME.o NAME.asm\` (with \`-al=NAME.gas.lst\`), pasmo \`pasmo NAME.asm NAME.pasmo.bin\`."
    echo "VELK/GNU as is the ratio of the medians (below 1: VELK is faster)."
    if [ -n "$before" ]; then
        echo "VELK before is $before, with VELK's commands; VELK/before is the ratio of their medians (below 1: VELK is faster than before)."
    fi
    echo "GNU as times cover \`as\` alone: ld and objcopy run only for the byte check."
    echo "GNU as reads no VELK macros; pasmo writes no listing."
    echo "VELK $velk; $($gas --version | head -1); $(pasmo 2>&1 | head -1 | sed 's/ (C).*//'); $(hyperfine --version)."
    echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) CPUs, $(uname -sr); load average $load at the start."
    if [ $quick = 1 ]; then
        echo "Quick mode: small sources and two runs; these figures mean nothing."
    fi
} >"$results/notes.txt"
echo
python3 "$here/report.py" table "$results"
