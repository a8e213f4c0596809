#!/usr/bin/env bash
# Renders every view in every state to PNG with the real fonts, in light and dark, into
# build/normal/screenshots/ (not committed; look at them), and copies the README's two
# pictures, the popup and the reminder window with the views tests' fixed sample to-dos, to
# docs/. Run it after a view changes and commit docs/*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh runtime build test
bash scripts/build.sh normal
out="$PWD/build/normal/screenshots"
rm -rf "$out"
# The views tests render into screenshots/ of their build on every run.
bash scripts/with-desktop.sh ctest --preset normal -L '^(ui|app)$' >/dev/null
cp "$out/main-todos-light.png" docs/popup.png
cp "$out/reminder-full-light.png" docs/reminder.png
ls "$out"
echo "screenshots in $out; docs/popup.png and docs/reminder.png updated"
