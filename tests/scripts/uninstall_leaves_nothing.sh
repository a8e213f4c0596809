#!/usr/bin/env bash
# What run.sh installs into a home's ~/.local, and the link handler xdg-mime registers, are
# gone after uninstall.sh, while the to-dos and other apps' handlers stay.
# Usage: uninstall_leaves_nothing.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build=$2
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_DATA_DIRS
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$home/.local" >/dev/null
[ -f "$home/.local/share/icons/hicolor/256x256/apps/ramong.png" ] || fail "the 256 px icon was not installed"
[ -x "$home/.local/libexec/ramong/ramong-sync" ] || fail "the sync helper was not installed"
# The installed app finds the installed helper (exit 3: no account connected yet).
status=0
XDG_DATA_HOME=$home/.local/share "$home/.local/bin/ramong" --sync-now >/dev/null || status=$?
[ "$status" -eq 3 ] || fail "the installed ramong --sync-now ended with $status, not 3"
mkdir -p "$home/.config/autostart" "$home/.local/share/Ruk"
echo '[Desktop Entry]' >"$home/.config/autostart/ramong.desktop"
echo '[]' >"$home/.local/share/Ruk/todos.json"
cat >"$home/.config/mimeapps.list" <<'LIST'
[Default Applications]
text/html=firefox.desktop

[Added Associations]
x-scheme-handler/ramong=ramong.desktop;other.desktop;
x-scheme-handler/mailto=thunderbird.desktop;
LIST
xdg-mime default ramong.desktop x-scheme-handler/ramong x-scheme-handler/ruk
grep -q '^x-scheme-handler/ruk=ramong.desktop' "$home/.config/mimeapps.list" ||
  fail "xdg-mime registered no handler: $(cat "$home/.config/mimeapps.list")"

bash "$source_dir/scripts/uninstall.sh" "$build" >/dev/null

left=$(find "$home/.local" "$home/.config" -type f ! -path "$home/.local/share/Ruk/*" ! -name mimeapps.list)
[ -z "$left" ] || fail "left behind: $left"
[ ! -e "$home/.local/libexec/ramong" ] || fail "left behind: $home/.local/libexec/ramong"
[ -f "$home/.local/share/Ruk/todos.json" ] || fail "the to-dos went too"
! grep -n 'ramong.desktop' "$home/.config/mimeapps.list" ||
  fail "mimeapps.list still names the app"
grep -qx 'x-scheme-handler/ramong=other.desktop;' "$home/.config/mimeapps.list" ||
  fail "another app's handler of the same scheme was lost: $(cat "$home/.config/mimeapps.list")"
grep -qx 'text/html=firefox.desktop' "$home/.config/mimeapps.list" || fail "other lines were lost"
grep -qx 'x-scheme-handler/mailto=thunderbird.desktop;' "$home/.config/mimeapps.list" ||
  fail "other lines were lost"
echo "uninstall.sh removed every installed file and handler"
