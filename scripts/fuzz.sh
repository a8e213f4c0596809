#!/usr/bin/env bash
# Runs every fuzz target for N seconds (default 20) on a copy of its seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shopt -s nullglob
for bin in build/fuzz/tests/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  work=$(mktemp -d)
  cp -r "tests/fuzz/corpus/$name/." "$work/" 2>/dev/null || true
  echo "fuzzing $name for ${seconds}s"
  (cd "$work" && ASAN_OPTIONS=detect_leaks=0 "$OLDPWD/$bin" -max_total_time="$seconds" -timeout=10 \
     -rss_limit_mb=4096 -print_final_stats=1 "$work" 2>&1 | tail -4)
  rm -rf "$work"
done
