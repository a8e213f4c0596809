#!/usr/bin/env bash
# Configures and builds one flavour into build/NAME with its preset from CMakePresets.json:
# normal, asan, tsan, fuzz (what CI runs) or dev (Debug with ccache, for day-to-day work).
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-normal}
jobs=${RUK_JOBS:-$(nproc)}
cmake --preset "$flavour" >/dev/null
cmake --build --preset "$flavour" -j "$jobs"
