#!/usr/bin/env bash
# Renders every view in every state to PNG under Xvfb with the real fonts, in light and dark:
# build/normal/screenshots/*.png (not committed). Look at them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh runtime build test
bash scripts/build.sh normal
out="$PWD/build/normal/screenshots"
rm -rf "$out" && mkdir -p "$out"
export RUK_SCREENSHOT_DIR="$out"
bash scripts/with-desktop.sh env QT_QPA_PLATFORM=xcb \
  ctest --test-dir build/normal -L '^ui$' -R 'tst_' --output-on-failure >/dev/null
ls "$out"
echo "screenshots in $out"
