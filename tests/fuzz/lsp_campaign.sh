#!/usr/bin/env bash
# Runs a libFuzzer campaign on one of velk-lsp's entries and reports its
# figures: executions, coverage (cov: edges, ft: features), the corpus
# grown, and each finding.
#
#   tests/fuzz/lsp_campaign.sh json|server [-b build-dir] [-s seconds] [-j workers] [-o out-dir]
#
#   -b  the build with velk_lsp_<entry>_fuzz (default build/lspfuzz), as the
#       top of fuzz_lsp_json.cpp shows
#   -s  wall time in seconds (default 600)
#   -j  workers of libFuzzer's fork mode (default 8): a finding is kept and
#       the campaign goes on
#   -o  where the log, new inputs and findings go (default
#       /tmp/velk-lsp-<entry>-<time>); the inputs worth keeping are then
#       picked by libFuzzer's -merge=1 into <out-dir>/merged, to copy over
#       tests/fuzz/corpus_lsp_<entry>
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
entry=${1:?json or server}
shift
build=build/lspfuzz seconds=600 jobs=8 out=""
while getopts "b:s:j:o:" flag; do
  case $flag in
    b) build=$OPTARG ;;
    s) seconds=$OPTARG ;;
    j) jobs=$OPTARG ;;
    o) out=$OPTARG ;;
    *) exit 1 ;;
  esac
done
fuzzer=$root/$build/tests/velk_lsp_${entry}_fuzz
corpus=$root/tests/fuzz/corpus_lsp_$entry
[ -x "$fuzzer" ] || { echo "no fuzzer at $fuzzer" >&2; exit 1; }
out=${out:-/tmp/velk-lsp-$entry-$(date +%Y%m%d-%H%M%S)}
mkdir -p "$out/new" "$out/findings"
max_len=4096
[ "$entry" = server ] && max_len=8192
options=(-dict="$root/tests/fuzz/lsp_$entry.dict" -max_len=$max_len -timeout=2 -rss_limit_mb=2048
         -print_final_stats=1 -artifact_prefix="$out/findings/")
start=$(date +%s)
(cd "$out" && "$fuzzer" "${options[@]}" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
     -max_total_time="$seconds" "$out/new" "$corpus" >"$out/fuzz.log" 2>&1) || true
wall=$(($(date +%s) - start))
last=$(grep -E '^#[0-9]+: cov:' "$out/fuzz.log" | tail -1 || true)
echo "entry:       velk_lsp_${entry}_fuzz ($build), $jobs workers"
echo "wall time:   $wall s"
echo "last status: ${last:-?}"
echo "executions:  $(echo "$last" | sed -n 's/^#\([0-9]*\):.*/\1/p')"
echo "kept in new: $(find "$out/new" -type f | wc -l) inputs"
for kind in crash leak timeout oom slow-unit; do
  echo "$kind: $(find "$out/findings" -name "$kind-*" | wc -l)"
done
grep -h '^SUMMARY\|deadly signal\|^velk_lsp_' "$out/fuzz.log" | sort | uniq -c || true
rm -rf "$out/merged" && mkdir -p "$out/merged"
"$fuzzer" -merge=1 -max_len=$max_len -timeout=5 -rss_limit_mb=2048 "$out/merged" "$corpus" "$out/new" \
  >"$out/merge.log" 2>&1 || true
echo "merged:      $(find "$out/merged" -type f | wc -l) files in $out/merged"
echo "logs:        $out"
