#!/usr/bin/env bash
# Runs a command inside a throw-away Wayland session: headless sway with XWayland, its own
# D-Bus session bus and waybar's tray as the StatusNotifier host. The command gets
# WAYLAND_DISPLAY, DISPLAY (XWayland), SWAYSOCK and DBUS_SESSION_BUS_ADDRESS. Exits 77 (the
# usual "skipped" status) when the session cannot start on this machine.
set -euo pipefail

# sway refuses to run as root, so root runs the session as a plain user of its own; root
# still reaches that user's sockets, and the bus and XWayland are told to let root in.
as_user=()
home=$HOME
if [ "$(id -u)" -eq 0 ]; then
  user=ruk-test
  id -u "$user" >/dev/null 2>&1 || useradd -m "$user" >/dev/null
  as_user=(runuser -u "$user" --)
  home=$(getent passwd "$user" | cut -d: -f6)
fi

session=$(mktemp -d /tmp/ruk-wayland.XXXXXX)
chmod 0755 "$session"
runtime=$session/runtime
mkdir -m 0700 "$runtime"
[ ${#as_user[@]} -eq 0 ] || chown "$user:" "$runtime"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; rm -rf "$session"' EXIT

cat >"$session/bus.conf" <<CONF
<busconfig>
  <include>/usr/share/dbus-1/session.conf</include>
  <policy context="default"><allow user="root"/></policy>
</busconfig>
CONF
{
  read -r bus_address
  read -r bus
} < <("${as_user[@]}" dbus-daemon --config-file="$session/bus.conf" --fork --nosyslog --print-address=1 --print-pid=1 \
  --address="unix:path=$runtime/bus" 2>/dev/null)
pids+=("$bus")

cat >"$session/sway.conf" <<CONF
xwayland enable
output HEADLESS-1 resolution 1280x800
CONF
cat >"$session/waybar.json" <<CONF
{ "layer": "top", "position": "top", "height": 26, "modules-right": ["tray"],
  "tray": { "icon-size": 20, "spacing": 6 } }
CONF

session_env=(env -i PATH="$PATH" HOME="$home" XDG_RUNTIME_DIR="$runtime"
  DBUS_SESSION_BUS_ADDRESS="$bus_address" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1
  WLR_RENDERER=pixman LANG=C.UTF-8)
"${as_user[@]}" "${session_env[@]}" sway --config "$session/sway.conf" >"$session/sway.log" 2>&1 &
sway=$!
pids+=("$sway")

swaysock=""
for _ in $(seq 100); do
  swaysock=$(compgen -G "$runtime/sway-ipc.*.sock" | head -n1 || true)
  [ -n "$swaysock" ] && [ -S "$runtime/wayland-1" ] && break
  kill -0 "$sway" 2>/dev/null || { swaysock=""; break; }
  sleep 0.1
done
if [ -z "$swaysock" ]; then
  echo "with-wayland: sway did not start:" >&2
  cat "$session/sway.log" >&2
  exit 77
fi
export SWAYSOCK=$swaysock WAYLAND_DISPLAY=$runtime/wayland-1 DBUS_SESSION_BUS_ADDRESS=$bus_address

"${as_user[@]}" "${session_env[@]}" WAYLAND_DISPLAY=wayland-1 waybar -c "$session/waybar.json" \
  >"$session/waybar.log" 2>&1 &
pids+=($!)

# XWayland starts with the first X client; sway's own children are told its display.
"${as_user[@]}" "${session_env[@]}" SWAYSOCK="$swaysock" swaymsg -q \
  exec "'echo \$DISPLAY > $runtime/display'"
for _ in $(seq 100); do [ -s "$runtime/display" ] && break; sleep 0.1; done
DISPLAY=$(cat "$runtime/display" 2>/dev/null || true)
[ -n "$DISPLAY" ] || { echo "with-wayland: XWayland did not start" >&2; exit 77; }
export DISPLAY
[ ${#as_user[@]} -eq 0 ] ||
  "${as_user[@]}" env DISPLAY="$DISPLAY" xhost +si:localuser:root >/dev/null
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
# The tray's watcher is on the bus once waybar has drawn its bar.
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher 2>/dev/null |
    grep -q true && break
  sleep 0.1
done

# The command keeps its own runtime folder: the session's belongs to the session's user.
XDG_RUNTIME_DIR=$session/command-runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
"$@"
