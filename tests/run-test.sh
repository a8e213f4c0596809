#!/usr/bin/env bash
# Runs one Qt Test executable for CTest: run-test.sh NAME PROGRAM [ARGUMENTS...]. A run that
# passed with test functions skipped ends with status 77, which CTest shows as skipped
# (SKIP_RETURN_CODE): a function that could not run here never counts as passed. With
# RUK_SKIP_LOG set, each skipped function is added to that file as one line
# "[STAGE] NAME::FUNCTION (REASON)", for the summary at the end of scripts/test.sh.
# Each test gets a temporary folder of its own, removed afterwards with whatever the test
# or the programs it started (the real AI tools, Qt without a runtime folder) left there.
set -uo pipefail
name=$1
shift
TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/ruk-$name.XXXXXX")
# Open to other users as /tmp is: some tests run a copy of the app as another user.
chmod 1777 "$TMPDIR"
export TMPDIR
# The output goes beside the test's own build files.
output=$name.output.txt
finish() {
  rm -rf "$TMPDIR" "$output"
  exit "$1"
}
"$@" >"$output" 2>&1 &
child=$!
trap 'kill -TERM "$child" 2>/dev/null' TERM INT
wait "$child"
status=$?
cat "$output"
[ "$status" -eq 0 ] || finish "$status"
# A test that runs itself again inside a harness prints the inner run's lines first; the
# last totals are its own.
skipped=$(grep -E '^Totals: ' "$output" | tail -n1 | sed -nE 's/.* ([0-9]+) skipped.*/\1/p')
[ "${skipped:-0}" -gt 0 ] || finish 0
if [ -n "${RUK_SKIP_LOG:-}" ]; then
  stage=${RUK_SKIP_STAGE:+[$RUK_SKIP_STAGE] }
  sed -nE 's/^SKIP +: [A-Za-z_0-9]+::([A-Za-z_0-9]+)\(([^)]*)\) (.*)$/\1|\2|\3/p' "$output" |
    while IFS='|' read -r function row reason; do
      echo "$stage$name::$function${row:+:$row} ($reason)"
    done | sort -u >>"$RUK_SKIP_LOG"
fi
finish 77
