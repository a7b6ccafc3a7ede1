#!/usr/bin/env bash
# A long fuzz campaign: every target of the fuzz build at once, one process
# each, bounded in time and memory, over its seeds, the corpus kept in the
# source tree and the campaign's own corpus (which the next campaign in the
# same folder goes on from). At the end it prints, per target, executions,
# executions per second, corpus size and what was found, and checks that no
# target left anything in the campaign's temporary folder.
#
# usage: tests/fuzz/campaign.sh [--seconds N] [--rss-mb N] [--out DIR]
#                               [TARGET...]
#   --seconds  how long each target runs (default 1800)
#   --rss-mb   the memory each target may take (default 2048)
#   --out      where corpora, logs and findings go (default build/fuzz-campaign)
#   TARGET     only these targets (default all)
#
# A finding is a file in OUT/artifacts: run the target on it to see the
# report. To keep what a campaign found, fold its corpus into the source
# tree's with the target's -merge=1 (tests/fuzz/corpus/<target>).
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=1800
rss_mb=2048
out=build/fuzz-campaign
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --rss-mb) rss_mb=$2; shift 2 ;;
    --out) out=$2; shift 2 ;;
    -h|--help) sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "campaign.sh: unknown option $1" >&2; exit 64 ;;
    *) targets+=("$1"); shift ;;
  esac
done

build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DRUVOREVIV_FUZZ=ON \
  -DRUVOREVIV_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
bin=$build/tests/fuzz
if [ ${#targets[@]} -eq 0 ]; then
  for program in "$bin"/*_fuzz; do targets+=("$(basename "$program")"); done
fi

mkdir -p "$out/corpus" "$out/logs" "$out/artifacts" "$out/tmp"
# The targets' own temporary files go here, and must be gone at the end.
export TMPDIR
TMPDIR=$(cd "$out/tmp" && pwd)

pids=()
for target in "${targets[@]}"; do
  corpora=("$out/corpus/$target")
  mkdir -p "${corpora[0]}"
  for extra in "tests/fuzz/corpus/$target" "$bin/seeds/$target"; do
    if [ -d "$extra" ]; then corpora+=("$extra"); fi
  done
  options=(-max_total_time="$seconds" -rss_limit_mb="$rss_mb" -timeout=30
           -max_len=4096 -print_final_stats=1
           -artifact_prefix="$out/artifacts/$target-")
  dictionary=tests/fuzz/dictionaries/$target.dict
  if [ -f "$dictionary" ]; then options+=(-dict="$dictionary"); fi
  # The hard stop, should a target overrun its own limit.
  timeout --kill-after=30 $((seconds + 120)) \
    "$bin/$target" "${options[@]}" "${corpora[@]}" \
    >"$out/logs/$target.log" 2>&1 &
  pids+=($!)
done
echo "campaign: ${#targets[@]} targets for $seconds s each, $rss_mb MB each;" \
  "logs in $out/logs"

statuses=()
for pid in "${pids[@]}"; do
  status=0
  wait "$pid" || status=$?
  statuses+=("$status")
done

stat() {
  sed -n "s/^stat::$2: *//p" "$out/logs/$1.log" | tail -1
}

total_runs=0
total_rate=0
found=0
printf '%-24s %14s %10s %8s %8s  %s\n' target executions 'exec/s' corpus 'peak MB' \
  findings
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  runs=$(stat "$target" number_of_executed_units)
  rate=$(stat "$target" average_exec_per_sec)
  peak=$(stat "$target" peak_rss_mb)
  corpus=$(find "$out/corpus/$target" -type f | wc -l)
  findings=$(find "$out/artifacts" -name "$target-*" -type f | wc -l)
  note="none"
  if [ "$findings" -gt 0 ] || [ "${statuses[$i]}" -ne 0 ]; then
    note="$findings file(s), exit status ${statuses[$i]}"
    found=1
  fi
  printf '%-24s %14s %10s %8s %8s  %s\n' "$target" "${runs:-?}" "${rate:-?}" \
    "$corpus" "${peak:-?}" "$note"
  total_runs=$((total_runs + ${runs:-0}))
  total_rate=$((total_rate + ${rate:-0}))
done
printf '%-24s %14s %10s\n' all "$total_runs" "$total_rate"

left=$(find "$TMPDIR" -mindepth 1 | wc -l)
if [ "$left" -gt 0 ]; then
  echo "campaign: the targets left $left files in $TMPDIR"
  found=1
fi
exit "$found"
