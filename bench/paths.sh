#!/usr/bin/env bash
# What each fast path earns: for every source of bench/gen.py and every fast
# path, the cost of turning that path off alone (--fast-paths=-NAME), and of
# turning them all off (--fast-paths=none), against the default run. The
# cost is measured twice: in instructions (valgrind --tool=callgrind, total
# Ir of one run; the count is the same on every run) and in wall time
# (hyperfine, the median of all runs). Prints a Markdown table, one row a
# path, one column a benchmark.
#
# Usage: bench/paths.sh [--quick] [path/to/velk]   (default build/release/velk)
#
# The path names come from the program: each name of src/core/fast_paths.h
# (and of the list below, for a program built from another tree) is tried
# with --fast-paths=-NAME on a small source, and a name the program refuses
# (exit code 1) is left out, so a path that is removed drops out of the
# table. Each setting must write the same bytes and the same listing as the
# default run; a difference fails the run. The row "default again" is the
# default run measured a second time: its time cell shows how far apart two
# measurements of the same program fall on this machine.
#
# --quick writes small sources and runs each command three times, in one
# round: it keeps the script working in CI and its figures mean nothing.
# Exit codes: 0 done, 1 a refused source, an option the program lacks or a
# difference in the output, 77 valgrind, hyperfine or python3 is missing.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
quick=0
if [ "${1:-}" = --quick ]; then
    quick=1
    shift
fi
velk=${1:-$here/../build/release/velk}
if [ ! -x "$velk" ]; then
    echo "paths: no VELK program at $velk"
    exit 1
fi
velk=$(realpath "$velk")

missing=()
for tool in valgrind hyperfine python3; do
    command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "paths: not installed: ${missing[*]}: skipped"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$work/src
results=$work/results
out=$work/out
mkdir -p "$results" "$out" "$work/callgrind"

if [ $quick = 1 ]; then
    scale=0.02
    runs=3
    rounds=1
else
    scale=1
    runs=5
    rounds=10
fi
timing=(--warmup 1 --runs "$runs" --style none)
load=$(cut -d' ' -f1-3 /proc/loadavg)
python3 "$here/gen.py" --scale $scale "$src"
cd "$src"

# The benchmarks of run.sh: each source alone, then large with a listing.
benchmarks=(tiny code large padded macro include listing)
source_of() { if [ "$1" = listing ]; then echo large; else echo "$1"; fi; }

# bench_cmd BENCHMARK OPTION: the command of run.sh for BENCHMARK, as words
# for hyperfine -N, with OPTION (empty for the default) before the file.
bench_cmd() {
    local name=$1 option=$2 file flags="-x -n -q -z"
    file=$(source_of "$name")
    [ "$name" = listing ] && flags="$flags -c -l"
    printf '%q %s' "$velk" "$flags"
    [ -n "$option" ] && printf ' %q' "$option"
    printf ' -o%q.velk.bin %q.asm' "$file" "$file"
}

# accepts OPTION: whether the program takes OPTION (on the tiny source).
# Exit code 1 is a refusal; any other failure stops the run.
accepts() {
    local rc=0
    "$velk" -x -n -q -z "$1" -oprobe.bin tiny.asm >probe.out 2>&1 || rc=$?
    case $rc in
        0) return 0 ;;
        1) return 1 ;;
        *)
            echo "paths: $velk $1 failed with exit code $rc on tiny.asm"
            cat probe.out
            exit 1
            ;;
    esac
}

if ! accepts --fast-paths=none; then
    echo "paths: $velk has no --fast-paths option"
    cat probe.out
    exit 1
fi
candidates=()
header=$here/../src/core/fast_paths.h
if [ -f "$header" ]; then
    # The names between `kFastPathNames[] = {` and `};`.
    mapfile -t candidates < <(sed -n '/kFastPathNames\[\] = {/,/};/{p;/};/q}' "$header" | grep -o '"[^"]*"' | tr -d '"')
fi
for name in short colon quick memo registers replay lines map; do
    [[ " ${candidates[*]} " == *" $name "* ]] || candidates+=("$name")
done
paths=()
refused=()
for name in "${candidates[@]}"; do
    if accepts "--fast-paths=-$name"; then
        paths+=("$name")
    else
        refused+=("$name")
    fi
done
echo "== fast paths of $velk: ${paths[*]}"
[ ${#refused[@]} -gt 0 ] && echo "   not known to it (left out): ${refused[*]}"

# The settings, one a line of settings.txt: a label and the option.
labels=(default default-again)
options=("" "")
for name in "${paths[@]}"; do
    labels+=("-$name")
    options+=("--fast-paths=-$name")
done
labels+=(none)
options+=(--fast-paths=none)
for i in "${!labels[@]}"; do
    printf '%s\t%s\n' "${labels[i]}" "${options[i]}"
done >"$results/settings.txt"

failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

# One callgrind run of each benchmark and setting: its total Ir, and its
# binary and listing, which must match the default run's.
echo "== instructions (callgrind, one run each) and output check"
for name in "${benchmarks[@]}"; do
    file=$(source_of "$name")
    for i in "${!labels[@]}"; do
        label=${labels[i]}
        cg=$work/callgrind/$name.$label
        rm -f "$file.velk.bin" "$file.lst"
        if ! eval valgrind --tool=callgrind --callgrind-out-file="$cg.out" --log-file="$cg.log" \
            "$(bench_cmd "$name" "${options[i]}")" >"$cg.velk.out" 2>&1; then
            fail "$name $label: VELK refused the source"
            head -20 "$cg.velk.out" "$cg.log"
            continue
        fi
        ir=$(awk '$1 == "summary:" { print $2 }' "$cg.out" 2>/dev/null)
        if [ -z "$ir" ]; then
            fail "$name $label: callgrind counted no instructions (see its log below)"
            head -20 "$cg.log"
            continue
        fi
        printf '%s\t%s\t%s\n' "$name" "$label" "$ir" >>"$results/ir.tsv"
        for kind in velk.bin lst; do
            if [ ! -f "$file.$kind" ]; then
                fail "$name $label: VELK wrote no $file.$kind"
                continue
            fi
            mv "$file.$kind" "$out/$name.$label.$kind"
            if [ "$label" != default ] && ! cmp -s "$out/$name.default.$kind" "$out/$name.$label.$kind"; then
                fail "$name $label: $file.$kind differs from the default run's"
                cmp "$out/$name.default.$kind" "$out/$name.$label.$kind" || true
            fi
        done
    done
    awk -F'\t' -v n="$name" '$1 == n && $2 == "default" { print "-- " n ": " $3 " Ir by default" }' \
        "$results/ir.tsv" 2>/dev/null || true
done
if [ $failures != 0 ]; then
    echo "paths: $failures failures; no timing"
    exit 1
fi

# As in run.sh: each benchmark in rounds, the settings in another order each
# round, so that a busy spell of the machine falls on all of them alike; each
# cell is the median of all rounds' runs.
echo "== times ($rounds rounds of ${timing[*]})"
n=${#labels[@]}
for round in $(seq 1 $rounds); do
    for name in "${benchmarks[@]}"; do
        args=()
        for ((j = 0; j < n; j++)); do
            k=$(((j + round) % n))
            args+=("--command-name=${labels[k]}" "$(bench_cmd "$name" "${options[k]}")")
        done
        # hyperfine's warnings about outliers would bury the progress lines:
        # its output is shown only when it fails.
        if ! hyperfine -N "${timing[@]}" --export-json "$results/$name.$round.json" "${args[@]}" \
            >"$work/hyperfine.out" 2>&1; then
            cat "$work/hyperfine.out"
            exit 1
        fi
    done
    echo "-- round $round of $rounds done"
done

{
    echo "Sources: \`bench/gen.py --scale $scale\`; commands those of bench/run.sh (\`velk -x -n -q -z -oNAME.velk.bin NAME.asm\`, with \`-c -l\` for the listing), with the setting's option before the file."
    echo "Instructions: total Ir of one run under \`valgrind --tool=callgrind\` ($(valgrind --version)). Time: $(hyperfine --version) -N ${timing[*]}, in $rounds round(s), each in another order."
    echo "VELK $velk."
    echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) CPUs, $(uname -sr); load average $load at the start."
    if [ $quick = 1 ]; then
        echo "Quick mode: small sources and three runs; these figures mean nothing."
    fi
} >"$results/notes.txt"
echo
python3 "$here/report.py" paths "$results"
