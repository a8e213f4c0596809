#!/usr/bin/env bash
# Sets up, builds and runs every test: the format gate, the normal build, the ASan+UBSan
# build, the TSan build of the threaded parts, a short fuzz run of every parser and the Debian
# package, built, installed and removed again. A stage that fails does not stop the later
# ones; the command fails at the end if any did, and its last lines say which stages failed
# and which tests were skipped, and why.
set -euo pipefail
cd "$(dirname "$0")/.."

# The same locale for every run, whatever the login set: xdotool types Hangul only in a
# UTF-8 one, and a login without LANG has none. C.UTF-8 is built into Debian's C library.
export LC_ALL=C.UTF-8

jobs=$(nproc)
failed=()
# Each stage's output is also kept, so that the end of the run can repeat the last lines of
# a failed stage: a CI log that is cut to its tail still shows why.
logs=build/stage-logs
stage() {
  local log
  log=$logs/$(printf '%02d' ${#stages[@]}).log
  stages+=("$1")
  printf '\n=== %s\n' "$1"
  "${@:2}" 2>&1 | tee "$log" || { failed+=("$1"); failed_logs+=("$log"); }
}
stages=()
failed_logs=()

# Each test that skipped functions appends them here (tests/run-test.sh).
export RUK_SKIP_LOG=$PWD/build/skipped.txt
rm -rf "$logs"
mkdir -p "$logs"
: >"$RUK_SKIP_LOG"
# The test presets of CMakePresets.json hold each build's filter and sanitizer options.
run_ctest() { RUK_SKIP_STAGE=$1 bash scripts/with-desktop.sh ctest --preset "$1" -j "$jobs" "${@:2}"; }

# Backtraces and sanitizer reports need files and lines, not variables; line tables alone
# take about a quarter off each build from scratch.
export RUK_LINE_TABLES=ON
normal() { bash scripts/build.sh normal && run_ctest normal; }
asan() { bash scripts/build.sh asan && run_ctest asan; }
tsan() {
  # Only the threaded tests run here, so only they are built.
  cmake --preset tsan >/dev/null
  local threaded
  mapfile -t threaded < <(ctest --preset tsan -N | sed -n 's/^ *Test *#[0-9]*: *//p')
  bash scripts/build.sh tsan --target "${threaded[@]}" && run_ctest tsan
}
fuzz() { bash scripts/build.sh fuzz --target fuzz_all && bash scripts/fuzz.sh "${RUK_FUZZ_SECONDS:-20}"; }

printf '=== dependencies (scripts/deps.sh)\n'
bash scripts/deps.sh
stage "format gate (clang-format)" bash scripts/format.sh --check
stage "normal build and every test (build/normal)" normal
stage "AddressSanitizer + UndefinedBehaviorSanitizer build, tests without the real tools (build/asan)" asan
stage "ThreadSanitizer build, threaded tests (build/tsan)" tsan
stage "fuzz targets, ${RUK_FUZZ_SECONDS:-20} s each (build/fuzz)" fuzz
stage "Debian package: validate, lintian, install, start in the tray, remove (build/package)" \
  bash scripts/check-package.sh

printf '\n'
if [ -s "$RUK_SKIP_LOG" ]; then
  echo "skipped $(sort -u "$RUK_SKIP_LOG" | wc -l): $(sort -u "$RUK_SKIP_LOG" | paste -sd ';' | sed 's/;/; /g')"
else
  echo "skipped: nothing"
fi
if [ ${#failed[@]} -gt 0 ]; then
  for i in "${!failed[@]}"; do
    printf '\n--- the last lines of "%s"\n' "${failed[$i]}"
    tail -n 40 "${failed_logs[$i]}"
  done
  echo "failed stages: $(printf '%s; ' "${failed[@]}" | sed 's/; $//')" >&2
  exit 1
fi
echo "all test stages passed"
