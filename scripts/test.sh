#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, then the ASan+UBSan build,
# the TSan build of the threaded parts, a short fuzz run of every parser and the format gate.
set -euo pipefail
cd "$(dirname "$0")/.."

stage() { printf '\n=== %s\n' "$*"; }

stage "dependencies (scripts/deps.sh)"
bash scripts/deps.sh

jobs=$(nproc)
run_ctest() {
  bash scripts/with-desktop.sh ctest --test-dir "build/$1" --output-on-failure -j "$jobs" --timeout 600 "${@:2}"
}

stage "normal build and every test (build/normal)"
bash scripts/build.sh normal
run_ctest normal

stage "AddressSanitizer + UndefinedBehaviorSanitizer build, tests without the real tools (build/asan)"
bash scripts/build.sh asan
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  run_ctest asan -LE real-tools

stage "ThreadSanitizer build, threaded tests (build/tsan)"
bash scripts/build.sh tsan
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" run_ctest tsan -L threaded

stage "fuzz targets, ${RUK_FUZZ_SECONDS:-20} s each (build/fuzz)"
bash scripts/build.sh fuzz
bash scripts/fuzz.sh "${RUK_FUZZ_SECONDS:-20}"

stage "format gate (clang-format)"
bash scripts/format.sh --check
echo "all test stages passed"
