#!/usr/bin/env bash
# Runs a command inside a throw-away desktop: a D-Bus session bus with a Secret Service, Xvfb, a
# window manager (so stacking, focus and workspace requests are honoured as on a real desktop)
# and a tray host.
# Options before the command, or the same switches in the environment, add more of a desktop:
#   --ibus   (RUK_DESKTOP_IBUS=1)   an IBus daemon with the Hangul engine; clients reach it
#                                   through IBUS_ADDRESS, so it works whatever their XDG folders
#   --atspi  (RUK_DESKTOP_ATSPI=1)  the accessibility bus, with Qt apps exposing their widgets
# Exits 77 (the usual "skipped" status) when no desktop can be started.
set -euo pipefail
while [ $# -gt 0 ]; do
  case "$1" in
    --ibus) export RUK_DESKTOP_IBUS=1; shift ;;
    --atspi) export RUK_DESKTOP_ATSPI=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
# xdotool types only the ASCII part of "10분 뒤 전화하기" outside a UTF-8 locale, and a login
# without LANG has none. C.UTF-8 is built into Debian's C library: nothing to generate.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
# Tests that change the whole session (an input method on its bus, a tray watcher) do so
# only inside this throw-away desktop, never in the developer's own.
export RUK_DESKTOP_INNER=1

scratch=$(mktemp -d /tmp/ruk-desktop.XXXXXX)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$scratch"' EXIT
# A bus of our own, also when started from inside another desktop; what it starts on demand
# (portals, the registry) talks on its standard error, so that goes nowhere.
{
  read -r DBUS_SESSION_BUS_ADDRESS
  read -r bus
} < <(dbus-daemon --session --fork --nosyslog --print-address=1 --print-pid=1 \
  --address="unix:dir=$scratch" 2>/dev/null)
pids+=("$bus")
export DBUS_SESSION_BUS_ADDRESS
# Xvfb picks a free display itself and writes its number once it listens: a display whose
# lock file is not in our /tmp (a chroot's, a container's) may still be taken through its
# abstract socket, and a client would then reach that other server.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  kill -0 "${pids[-1]}" 2>/dev/null || break
  sleep 0.1
done
[ -s "$scratch/display" ] || { echo "with-desktop: Xvfb did not start" >&2; exit 77; }
export DISPLAY=:$(cat "$scratch/display")
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
# The manager announces itself on the root window once it has taken over.
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
trayer --edge top --align right --widthtype request --height 24 --transparent false >/dev/null 2>&1 &
pids+=($!)

# A Secret Service on that bus (gnome-keyring, unlocked with a throw-away password), keeping
# its keyring in $scratch, never in the user's own.
if command -v gnome-keyring-daemon >/dev/null; then
  mkdir -p "$scratch/keyring-data" "$scratch/keyring-run"
  chmod 700 "$scratch/keyring-run"
  printf 'throw-away' | XDG_DATA_HOME="$scratch/keyring-data" XDG_RUNTIME_DIR="$scratch/keyring-run" \
    gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null |
      grep -q 'boolean true' && break
    sleep 0.1
  done
fi

if [ -n "${RUK_DESKTOP_IBUS:-}" ]; then
  # shellcheck source=desktop-ibus.sh
  source "$here/desktop-ibus.sh"
fi
if [ -n "${RUK_DESKTOP_ATSPI:-}" ]; then
  # shellcheck source=desktop-atspi.sh
  source "$here/desktop-atspi.sh"
fi
"$@"
