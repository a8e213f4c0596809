#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the ASan+UBSan build,
# the TSan build of the threaded parts, a short fuzz run of every parser and the format gate.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
run_ctest() {
  bash scripts/with-desktop.sh ctest --test-dir "build/$1" --output-on-failure -j "$jobs" --timeout 600 "${@:2}"
}

bash scripts/build.sh normal
run_ctest normal

bash scripts/build.sh asan
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  run_ctest asan -LE real-tools

bash scripts/build.sh tsan
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" run_ctest tsan -L threaded

bash scripts/build.sh fuzz
bash scripts/fuzz.sh "${RUK_FUZZ_SECONDS:-20}"

bash scripts/format.sh --check
echo "all test stages passed"
