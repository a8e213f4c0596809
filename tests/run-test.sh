#!/usr/bin/env bash
# Runs one Qt Test executable for CTest: run-test.sh NAME PROGRAM [ARGUMENTS...]. A run that
# passed with test functions skipped ends with status 77, which CTest shows as skipped
# (SKIP_RETURN_CODE): a function that could not run here never counts as passed. With
# RUK_SKIP_LOG set, each skipped function is added to that file as one line
# "[STAGE] NAME::FUNCTION (REASON)", for the summary at the end of scripts/test.sh.
set -uo pipefail
name=$1
shift
# The output goes beside the test's own build files, not into /tmp.
output=$name.output.txt
"$@" >"$output" 2>&1 &
child=$!
trap 'kill -TERM "$child" 2>/dev/null' TERM INT
wait "$child"
status=$?
cat "$output"
if [ "$status" -ne 0 ]; then
  rm -f "$output"
  exit "$status"
fi
# A test that runs itself again inside a harness prints the inner run's lines first; the
# last totals are its own.
skipped=$(grep -E '^Totals: ' "$output" | tail -n1 | sed -nE 's/.* ([0-9]+) skipped.*/\1/p')
if [ "${skipped:-0}" -eq 0 ]; then
  rm -f "$output"
  exit 0
fi
if [ -n "${RUK_SKIP_LOG:-}" ]; then
  stage=${RUK_SKIP_STAGE:+[$RUK_SKIP_STAGE] }
  sed -nE 's/^SKIP +: [A-Za-z_0-9]+::([A-Za-z_0-9]+)\(([^)]*)\) (.*)$/\1|\2|\3/p' "$output" |
    while IFS='|' read -r function row reason; do
      echo "$stage$name::$function${row:+:$row} ($reason)"
    done | sort -u >>"$RUK_SKIP_LOG"
fi
rm -f "$output"
exit 77
