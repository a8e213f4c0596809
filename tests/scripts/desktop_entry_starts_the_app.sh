#!/usr/bin/env bash
# The desktop entry that `cmake --install` writes is valid for Debian's desktop-file-validate
# and starts the installed binary with the link as its one argument, for install prefixes
# with the characters that freedesktop.org's desktop entry format reserves: through GLib's launcher, which
# cannot start a program whose path holds a %, and through xdg-open's own generic path where
# the path can be written unquoted.
# Usage: desktop_entry_starts_the_app.sh BUILD_DIR
set -euo pipefail
build=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
link='ramong://connect?provider=claude&path=/opt/my tools/claude'
fails=0
fail() { echo "FAIL ($prefix): $*"; fails=1; }

# prefix | whether GLib can start it | whether xdg-open's generic path can
while IFS='|' read -r prefix glib generic; do
  dir="$root/$prefix"
  cmake --install "$build" --prefix "$dir" >/dev/null 2>"$root/install.err" ||
    { fail "cmake --install: $(cat "$root/install.err")"; continue; }
  entry="$dir/share/applications/ramong.desktop"
  desktop-file-validate "$entry" || fail "desktop-file-validate refused $(grep ^Exec= "$entry")"
  # The binary stands in as a script that writes down what it was started with.
  printf '#!/bin/sh\nprintf "%%s\\n" "$0" "$@" >"%s/started"\n' "$root" >"$dir/bin/ramong"

  if [ "$glib" = yes ]; then
    rm -f "$root/started"
    gio launch "$entry" "$link" 2>"$root/gio.err" || fail "gio launch: $(cat "$root/gio.err")"
    for _ in $(seq 50); do [ -s "$root/started" ] && break; sleep 0.1; done
    [ "$(cat "$root/started" 2>/dev/null)" = "$(printf '%s\n' "$dir/bin/ramong" "$link")" ] ||
      fail "GLib started: $(cat "$root/started" 2>/dev/null) for $(grep ^Exec= "$entry")"
  fi

  [ "$generic" = yes ] || continue
  rm -f "$root/started"
  (
    # xdg-open's own path: no desktop environment, a display to open links on.
    export DISPLAY=${DISPLAY:-:0} HOME=$root/home XDG_DATA_HOME=$dir/share XDG_CONFIG_HOME=$root/home/config
    unset XDG_CURRENT_DESKTOP DESKTOP_SESSION GNOME_DESKTOP_SESSION_ID KDE_FULL_SESSION
    mkdir -p "$XDG_CONFIG_HOME"
    xdg-mime default ramong.desktop x-scheme-handler/ramong
    xdg-open "$link"
  ) >"$root/xdg.out" 2>&1 || fail "xdg-open failed: $(cat "$root/xdg.out")"
  [ "$(cat "$root/started" 2>/dev/null)" = "$(printf '%s\n' "$dir/bin/ramong" "$link")" ] ||
    fail "xdg-open started: $(cat "$root/started" 2>/dev/null) for $(grep ^Exec= "$entry")"
done <<'CASES'
plain/.local|yes|yes
home with blank/.local|yes|no
odd "q" $x `t` 'y'|yes|no
50% done|no|no
CASES
[ "$fails" -eq 0 ] && echo "every installed entry is valid and starts the installed binary"
exit "$fails"
