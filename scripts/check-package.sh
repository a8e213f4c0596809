#!/usr/bin/env bash
# Builds the Debian package and checks it as a user's machine would meet it: its desktop entry
# and AppStream metainfo validate, lintian finds no error, `apt-get install ./ramong_*.deb`
# installs it, the installed app shows its tray icon on a throw-away desktop, and
# `apt-get remove` leaves none of its files. Installing needs root or sudo; without either
# the install part is skipped, and says so.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/package.sh
deb=$(ls "$PWD"/build/package/ramong_*.deb)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/ramong.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/ramong.metainfo.xml"
lintian --fail-on error "$deb"

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! sudo -n true 2>/dev/null; then
    echo "check-package: skipped installing the package: needs root or sudo without a password"
    exit 0
  fi
  sudo=(sudo)
fi
if dpkg-query -W -f='${Status}' ramong 2>/dev/null | grep -q 'install ok installed'; then
  echo "check-package: a ramong package is installed already; not touching it" >&2
  exit 1
fi
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
mapfile -t files < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}')

# The installed app, on a desktop of its own with a home of its own.
mkdir -m 0700 "$work/home" "$work/run"
started=0
HOME=$work/home XDG_RUNTIME_DIR=$work/run bash scripts/with-desktop.sh bash -c '
  /usr/bin/ramong >"$HOME/app.log" 2>&1 &
  app=$!
  for _ in $(seq 100); do
    for window in $(xdotool search --pid "$app" --name "^Ruk$" 2>/dev/null); do
      size=$(xdotool getwindowgeometry "$window" | sed -n "s/ *Geometry: \([0-9]*\)x.*/\1/p")
      if [ "${size:-0}" -ge 16 ] && [ "$size" -le 64 ]; then
        echo "check-package: the installed app shows its tray icon ($window, ${size} px)"
        kill "$app"; wait "$app" || true; exit 0
      fi
    done
    sleep 0.1
  done
  cat "$HOME/app.log" >&2
  kill "$app" 2>/dev/null; exit 1' && started=1

"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq ramong >/dev/null
left=()
for file in "${files[@]}"; do [ -e "$file" ] && left+=("$file"); done
dpkg-query -W -f='${Status}' ramong 2>/dev/null | grep -q 'install ok installed' && left+=("(the package itself)")
if [ ${#left[@]} -gt 0 ]; then
  echo "check-package: apt-get remove left ${left[*]}" >&2
  exit 1
fi
[ "$started" -eq 1 ] || { echo "check-package: the installed app showed no tray icon" >&2; exit 1; }
echo "check-package: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB) validates, installs, starts in the tray and goes without a trace"
