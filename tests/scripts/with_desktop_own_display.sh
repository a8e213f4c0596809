#!/usr/bin/env bash
# with-desktop.sh runs its command on the X server it started itself, also where its /tmp is
# private (a chroot, a container) and so shows no lock of a display that another server holds
# through its abstract socket: the command must never reach that other server.
# Needs root for the private /tmp (unshare -m); exits 77 (skipped) without it.
# Usage: with_desktop_own_display.sh SOURCE_DIR
set -euo pipefail
if [ "$(id -u)" -ne 0 ] || ! unshare -m true 2>/dev/null; then
  echo "needs root to give the desktop a private /tmp (unshare -m)"
  exit 77
fi
fail() { echo "FAIL: $*"; exit 1; }

# Other servers on the first displays and on those the script once chose from, wherever they
# are free here; a taken one shows the same.
others=()
# The private /tmp would hide a source tree that lives under /tmp (a clone made there): the
# desktop scripts run as copies from outside it.
copy=$(mktemp -d -p /var/tmp)
trap 'kill "${others[@]}" 2>/dev/null || true; rm -rf "$copy"' EXIT
cp "$1"/scripts/*.sh "$copy/"
with_desktop=$copy/with-desktop.sh
for n in 0 1 90 91; do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    Xvfb ":$n" -screen 0 320x200x24 -nolisten tcp >/dev/null 2>&1 &
    others+=($!)
  fi
done
sleep 1

# Inside: the X server at DISPLAY is the Xvfb that with-desktop.sh started (its child, as the
# command is), and it is still running.
out=$(unshare -m bash -c '
  mount -t tmpfs -o mode=1777 tmpfs /tmp
  bash "$1" bash -c "
    pgrep -P \$PPID -x Xvfb >/dev/null || { echo \"the desktop'\''s own Xvfb is not running\"; exit 1; }
    xdpyinfo | grep -q \"dimensions: *1280x800\" || { echo \"DISPLAY=\$DISPLAY is another server\"; exit 1; }
    echo \"own display \$DISPLAY\""' _ "$with_desktop" 2>&1) || fail "$out"
echo "$out"
