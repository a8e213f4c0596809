#!/usr/bin/env bash
# Starts COMMAND (the app) on the current desktop and waits up to 15 s for its tray icon: a
# window of that process named "Ruk", 16 to 64 px wide, as a panel embeds it. The app is
# ended either way; without an icon what it said (in LOG) is shown and the exit status is 1.
# Usage: shows-tray-icon.sh LOG COMMAND...
set -uo pipefail
log=$1
"${@:2}" >"$log" 2>&1 &
app=$!
for _ in $(seq 150); do
  for window in $(xdotool search --pid "$app" --name '^Ruk$' 2>/dev/null); do
    size=$(xdotool getwindowgeometry "$window" | sed -n 's/ *Geometry: \([0-9]*\)x.*/\1/p')
    if [ "${size:-0}" -ge 16 ] && [ "$size" -le 64 ]; then
      echo "the app shows its tray icon (window $window, ${size} px)"
      kill "$app"
      wait "$app"
      exit 0
    fi
  done
  sleep 0.1
done
cat "$log" >&2
kill "$app" 2>/dev/null
exit 1
