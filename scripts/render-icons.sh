#!/usr/bin/env bash
# Renders the application icon packaging/icons/ramong.svg into the hicolor sizes the desktop
# looks up for Icon=ramong, and copies the SVG as the scalable one. Run it after the drawing
# changes and commit the results.
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
command -v rsvg-convert >/dev/null || { echo "rsvg-convert is missing: bash scripts/deps.sh" >&2; exit 1; }
for n in 16 22 24 32 48 64 128 256; do
  mkdir -p "hicolor/${n}x${n}/apps"
  rsvg-convert --width "$n" --height "$n" ramong.svg --output "hicolor/${n}x${n}/apps/ramong.png"
done
mkdir -p hicolor/scalable/apps
cp ramong.svg hicolor/scalable/apps/ramong.svg
echo "rendered $(find hicolor -name 'ramong.*' | wc -l) files under packaging/icons/hicolor"
