#!/usr/bin/env bash
# Runs a libFuzzer campaign over the kept corpus and reports its figures.
#
#   tests/fuzz/campaign.sh [-b build-dir] [-r total-runs] [-j workers] [-t timeout] [-o out-dir] [-m]
#                          [extra corpus dirs]
#
#   -b  the build with velk_fuzz (default build/fuzz; build/fuzz-asan for the
#       sanitizer build), configured as the top of fuzz_assemble.cpp shows
#   -r  executions over all jobs (default 10000000)
#   -j  workers (default 8); each round runs 4 jobs per worker
#   -t  seconds after which an input counts as hung (default 1; the
#       sanitizer build runs slower and takes 3)
#   -o  where logs, new inputs and findings go (default /tmp/velk-fuzz-<time>)
#   -m  afterwards pick from the kept corpus, the new inputs and the extra
#       directories the inputs that together reach every edge any of them
#       reaches (velk_fuzz_cover; libFuzzer's -merge=1 in a sanitizer build)
#       into <out-dir>/merged; copy that over tests/fuzz/corpus to keep it
#
# The report lists executions, the highest cov: and ft: of the jobs, wall
# time, the slowest input kept and every finding (crash-, leak-, timeout-,
# oom-, slow-unit- files in <out-dir>/findings; a slow unit runs 1 s or more).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=build/fuzz runs=10000000 jobs=8 out="" merge=0 timeout=1
while getopts "b:r:j:o:t:m" flag; do
  case $flag in
    b) build=$OPTARG ;;
    r) runs=$OPTARG ;;
    j) jobs=$OPTARG ;;
    o) out=$OPTARG ;;
    t) timeout=$OPTARG ;;
    m) merge=1 ;;
    *) exit 1 ;;
  esac
done
shift $((OPTIND - 1))
fuzzer=$root/$build/tests/velk_fuzz
[ -x "$fuzzer" ] || { echo "no fuzzer at $fuzzer" >&2; exit 1; }
out=${out:-/tmp/velk-fuzz-$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out/new" "$out/findings"
extra=()
for dir in "$@"; do extra+=("$(cd "$dir" && pwd)"); done

# Inputs are picked with regard to their run time: macro expansions near the
# line limit would otherwise take most of the time.
options=(-dict="$root/tests/fuzz/velk.dict" -max_len=4096 -timeout="$timeout" -rss_limit_mb=2048
         -entropic_scale_per_exec_time=1 -report_slow_units=1 -print_final_stats=1
         -artifact_prefix="$out/findings/")
# A finding ends its job; rounds of jobs go on until the executions are done.
count_executions() {
  { cat "$out"/round-*/fuzz-*.log 2>/dev/null || true; } | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{s += $1} END {print s + 0}'
}
start=$(date +%s)
round=0
while [ "$(count_executions)" -lt "$runs" ] && [ "$round" -lt 100 ]; do
  round=$((round + 1))
  left=$((runs - $(count_executions)))
  per_job=$(( (left + 4 * jobs - 1) / (4 * jobs) ))
  mkdir -p "$out/round-$round"
  (cd "$out/round-$round" && "$fuzzer" "${options[@]}" -jobs=$((4 * jobs)) -workers="$jobs" -runs="$per_job" \
     "$out/new" "$root/tests/fuzz/corpus" "${extra[@]}" >driver.log 2>&1) || true
  # Every job starts by running all of new/: keep it to the inputs that
  # still add features.
  if [ "$(find "$out/new" -type f | wc -l)" -gt 5000 ]; then
    rm -rf "$out/new.merged" && mkdir "$out/new.merged"
    "$fuzzer" -merge=1 -max_len=4096 -timeout=5 -rss_limit_mb=2048 "$out/new.merged" "$out/new" \
      >"$out/round-$round/compact.log" 2>&1 && rm -rf "$out/new" && mv "$out/new.merged" "$out/new"
  fi
done
wall=$(($(date +%s) - start))
logs=("$out"/round-*/fuzz-*.log)

executions=$(count_executions)
cov=$(grep -ho 'cov: [0-9]*' "${logs[@]}" | awk '{print $2}' | sort -n | tail -1)
ft=$(grep -ho 'ft: [0-9]*' "${logs[@]}" | awk '{print $2}' | sort -n | tail -1)
# The slowest input kept, timed without libFuzzer.
slowest=$("$root/$build/tests/velk_fuzz_replay" "$out/new" 2>/dev/null | sed -n 's/.*; slowest //p' || true)
rss=$(cat "${logs[@]}" | sed -n 's/^stat::peak_rss_mb: *//p' | sort -n | tail -1)
echo "build:       $build"
echo "workers:     $jobs (rounds of $((4 * jobs)) jobs: $round)"
echo "executions:  ${executions:-0}"
echo "cov / ft:    ${cov:-?} / ${ft:-?}"
echo "wall time:   ${wall} s"
echo "slowest:     ${slowest:-?} of the inputs kept; peak RSS ${rss:-?} MB"
echo "kept in new: $(find "$out/new" -type f | wc -l) inputs"
for kind in crash leak timeout oom slow-unit; do
  echo "$kind: $(find "$out/findings" -name "$kind-*" | wc -l)"
done
grep -h '^SUMMARY\|deadly signal\|^velk_fuzz:' "${logs[@]}" | sort | uniq -c || true

if [ "$merge" = 1 ]; then
  rm -rf "$out/merged" && mkdir -p "$out/merged"
  cover=$root/$build/tests/velk_fuzz_cover
  if [ -x "$cover" ]; then
    # A set cover of the edges, under libFuzzer's names (SHA-1 of the contents).
    "$cover" "$root/tests/fuzz/corpus" "$out/new" "${extra[@]}" 2>"$out/merge.log" | while read -r input; do
      cp "$input" "$out/merged/$(sha1sum "$input" | cut -c1-40)"
    done
  else
    "$fuzzer" -merge=1 -use_counters=0 -max_len=4096 -timeout=5 -rss_limit_mb=2048 \
      "$out/merged" "$root/tests/fuzz/corpus" "$out/new" "${extra[@]}" >"$out/merge.log" 2>&1
  fi
  echo "merged:      $(find "$out/merged" -type f | wc -l) files, $(cat "$out"/merged/* | wc -c) bytes in $out/merged"
fi
echo "logs:        $out"
