#!/usr/bin/env bash
# Runs the fuzz targets, one after the other, each for a fixed time, from the
# seed corpus in fuzz/corpus/TARGET and the inputs earlier runs added in the
# build tree; fails on the first crash, sanitizer report, broken invariant or
# input slower than the time limit (a hang), and prints how many inputs each
# target ran.
#
#   fuzz/run.sh [-t SECONDS] [-b BUILD_DIR] [-l LIMIT] [TARGET ...]
#
#   -t SECONDS    time per target (default 60)
#   -b BUILD_DIR  the fuzz build (default build/native-fuzz, the preset's)
#   -l LIMIT      seconds one input may take before it counts as a hang
#                 (default 30; the slowest legitimate input, a 512 x 512 map
#                 of all land and fragmentation 100 replayed once, takes about
#                 12 under the sanitizers)
#   TARGET        makemap, units, assign (default: all three)
#
# Inputs that broke something land in BUILD_DIR/fuzz-artifacts/TARGET/; run
# the target on one to see it again: BUILD_DIR/fuzz/fuzz_TARGET FILE.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_PER_TARGET=60
BUILD="$ROOT/build/native-fuzz"
LIMIT=30
while getopts "t:b:l:" opt; do
  case "$opt" in
    t) SECONDS_PER_TARGET="$OPTARG" ;;
    b) BUILD="$(cd "$OPTARG" && pwd)" ;;
    l) LIMIT="$OPTARG" ;;
    *) sed -n '2,21p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(makemap units assign)

status=0
for target in "${TARGETS[@]}"; do
  binary="$BUILD/fuzz/fuzz_$target"
  if [ ! -x "$binary" ]; then
    echo "no $binary: build the native-fuzz preset first" >&2
    exit 2
  fi
  work="$BUILD/fuzz-corpus/$target"
  artifacts="$BUILD/fuzz-artifacts/$target"
  log="$BUILD/fuzz-$target.log"
  mkdir -p "$work" "$artifacts"
  printf '\n== fuzz %s: %s s, %s s per input\n' "$target" "$SECONDS_PER_TARGET" "$LIMIT"
  # New inputs go to the first folder, so the seed corpus stays as checked in.
  if "$binary" -max_total_time="$SECONDS_PER_TARGET" -timeout="$LIMIT" -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$ROOT/fuzz/corpus/$target" >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    corpus="$(ls "$work" | wc -l)"
    echo "fuzz $target: ${runs:-?} inputs run, clean; $corpus inputs kept in $work"
  else
    status=1
    echo "fuzz $target FAILED; the end of $log:" >&2
    grep -v -E '^#[0-9]+ +(NEW|REDUCE|pulse)' "$log" | tail -40 >&2
  fi
done
exit $status
