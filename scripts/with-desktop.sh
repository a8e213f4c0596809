#!/usr/bin/env bash
# Runs a command inside a throw-away desktop: a D-Bus session bus, Xvfb, a window manager
# (so stacking, focus and workspace requests are honoured as on a real desktop) and a tray host.
set -euo pipefail
if [ -z "${RUK_DESKTOP_INNER:-}" ]; then
  export RUK_DESKTOP_INNER=1
  exec dbus-run-session -- "$0" "$@"
fi

display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
tray=""
wm=""
trap 'kill $tray $wm $xvfb 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# The manager announces itself on the root window once it has taken over.
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
trayer --edge top --align right --widthtype request --height 24 --transparent false >/dev/null 2>&1 &
tray=$!
"$@"
