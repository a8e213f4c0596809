#!/usr/bin/env bash
# Configures and builds one flavour into build/NAME with its preset from CMakePresets.json:
# normal, asan, tsan, fuzz (what CI runs) or dev (Debug with ccache, for day-to-day work).
# Further arguments go to the build, e.g. --target NAME to build less.
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-normal}
jobs=${RUK_JOBS:-$(nproc)}
# RUK_LINE_TABLES=ON (the test command sets it) keeps only line tables as debug information.
cmake --preset "$flavour" -DRUK_LINE_TABLES="${RUK_LINE_TABLES:-OFF}" >/dev/null
cmake --build --preset "$flavour" -j "$jobs" "${@:2}"
