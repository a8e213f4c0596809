#!/usr/bin/env bash
# Builds the Debian package and checks it as a user's machine would meet it: its desktop entry
# and AppStream metainfo validate, lintian finds no error, `apt-get install ./ramong_*.deb`
# installs it, the installed app shows its tray icon on a throw-away desktop, and
# `apt-get remove` leaves none of its files. Installing needs root or sudo; without either
# the install part is skipped, and says so.
# With --root DIR the package goes into a throw-away minimal Debian bootstrapped at DIR
# instead of this machine (scripts/check-package-root.sh; root only, a few minutes more).
set -euo pipefail
cd "$(dirname "$0")/.."
root=""
if [ "${1:-}" = --root ]; then
  root=${2:?"check-package: --root needs a folder"}
fi
bash scripts/package.sh
deb=$(ls "$PWD"/build/package/ramong_*.deb)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/ramong.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/ramong.metainfo.xml"
lintian --fail-on error "$deb"
if [ -n "$root" ]; then
  bash scripts/check-package-root.sh "$deb" "$root"
  exit
fi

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
HOME=$work/home XDG_RUNTIME_DIR=$work/run bash scripts/with-desktop.sh \
  bash scripts/shows-tray-icon.sh "$work/home/app.log" /usr/bin/ramong && started=1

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
