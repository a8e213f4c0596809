#!/usr/bin/env bash
# Configures and builds one flavour into build/NAME: normal, asan, tsan or fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-normal}
jobs=$(nproc)
common=(-G Ninja -DRUK_WERROR=ON)
case "$flavour" in
  normal) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUK_BENCH=ON) ;;
  asan) args=(-DCMAKE_BUILD_TYPE=Debug -DRUK_SANITIZE=address,undefined) ;;
  tsan) args=(-DCMAKE_BUILD_TYPE=Debug -DRUK_SANITIZE=thread) ;;
  fuzz) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUK_FUZZ=ON -DRUK_TESTS=OFF
              -DRUK_SANITIZE=address,undefined -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown flavour $flavour" >&2; exit 2 ;;
esac
cmake -S . -B "build/$flavour" "${common[@]}" "${args[@]}" >/dev/null
cmake --build "build/$flavour" -j "$jobs"
