#!/usr/bin/env bash
# Runs every fuzz target for N seconds (default 20) on a copy of its seed corpus;
# every target runs, and the run fails if any crashed, hung or had a sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
# The to-do file target writes real files: memory-backed folders make it several times faster.
[ -w /dev/shm ] && export TMPDIR=/dev/shm
shopt -s nullglob
failed=()
for bin in build/fuzz/tests/fuzz/fuzz_*; do
  [ -f "$bin" ] && [ -x "$bin" ] || continue
  name=$(basename "$bin")
  work=$(mktemp -d)
  cp -r "tests/fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  echo "fuzzing $name for ${seconds}s"
  if ! (cd "$work" && ASAN_OPTIONS=detect_leaks=0 "$OLDPWD/$bin" -max_total_time="$seconds" \
          -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "$work" >"$work.log" 2>&1); then
    tail -60 "$work.log"
    # The gist again in a few lines, with the input that failed, so that a log cut to its
    # tail still lets the fault be replayed: base64 -d >input && fuzz_NAME input
    echo "fuzz target $name failed:"
    grep -m1 -E '==[0-9]+==ERROR|ERROR: libFuzzer|deadly signal|check failed' "$work.log" || true
    grep -E '^ +#[0-9]+ 0x' "$work.log" | head -12 || true
    grep -m1 -E '^SUMMARY' "$work.log" || true
    grep -m1 -E '^INFO: Seed' "$work.log" || true
    for input in "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-*; do
      [ -f "$input" ] || continue
      echo "input $(basename "$input"), base64:"
      base64 -w 0 "$input"
      echo
    done
    failed+=("$name")
  else
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$work.log" || true
  fi
  rm -rf "$work" "$work.log"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi
