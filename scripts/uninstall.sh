#!/usr/bin/env bash
# Removes what scripts/run.sh installed into ~/.local, the start at login and the app's
# handling of ramong:// and ruk:// links. The to-dos (~/.local/share/Ruk) and the settings
# (~/.config/Ruk) stay, so a new install finds them. Usage: uninstall.sh [BUILD_DIR], by
# default build/app, where run.sh builds and installs from.
set -euo pipefail
cd "$(dirname "$0")/.."
manifest=${1:-build/app}/install_manifest.txt
if [ -f "$manifest" ]; then
  # CMake ends the list without a newline: the last file counts too.
  while IFS= read -r file || [ -n "$file" ]; do
    [ -n "$file" ] && rm -f -- "$file"
  done <"$manifest"
  # The sync helper's own folder in libexec, once empty.
  while IFS= read -r file || [ -n "$file" ]; do
    [[ $file == */libexec/ramong/* ]] && rmdir --ignore-fail-on-non-empty -- "$(dirname "$file")" 2>/dev/null
  done <"$manifest"
fi
config=${XDG_CONFIG_HOME:-$HOME/.config}
rm -f -- "$config/autostart/ramong.desktop"
# xdg-mime wrote the handler into mimeapps.list; other apps' lines stay as they are.
for list in "$config/mimeapps.list" "${XDG_DATA_HOME:-$HOME/.local/share}/applications/mimeapps.list"; do
  [ -f "$list" ] || continue
  sed -i -E '/^x-scheme-handler\/(ramong|ruk)=ramong\.desktop;?$/d
    s/^(x-scheme-handler\/(ramong|ruk)=)(.*;)?ramong\.desktop;?/\1\3/
    /^x-scheme-handler\/(ramong|ruk)=$/d' "$list"
done
apps=${XDG_DATA_HOME:-$HOME/.local/share}/applications
if compgen -G "$apps/*.desktop" >/dev/null; then
  command -v update-desktop-database >/dev/null && update-desktop-database -q "$apps" || true
else
  # The cache run.sh had made for our entry alone.
  rm -f -- "$apps/mimeinfo.cache"
fi
echo "라몽을 지웠습니다. 실행 중인 라몽은 트레이 메뉴의 '라몽 종료'로 끝내세요."
