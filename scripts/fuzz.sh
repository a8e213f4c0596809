#!/usr/bin/env bash
# Runs every fuzz target for N seconds (default 20) on a copy of its seed corpus;
# fails on the first crash, hang or sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
# The to-do file target writes real files: memory-backed folders make it several times faster.
[ -w /dev/shm ] && export TMPDIR=/dev/shm
shopt -s nullglob
for bin in build/fuzz/tests/fuzz/fuzz_*; do
  [ -f "$bin" ] && [ -x "$bin" ] || continue
  name=$(basename "$bin")
  work=$(mktemp -d)
  cp -r "tests/fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  echo "fuzzing $name for ${seconds}s"
  if ! (cd "$work" && ASAN_OPTIONS=detect_leaks=0 "$OLDPWD/$bin" -max_total_time="$seconds" \
          -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 "$work" >"$work.log" 2>&1); then
    tail -60 "$work.log"
    echo "fuzz target $name failed" >&2
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$work.log" || true
  rm -rf "$work" "$work.log"
done
