#!/usr/bin/env bash
# Removes what scripts/run.sh installed into ~/.local and the start at login. The to-dos
# (~/.local/share/Ruk) and the settings (~/.config/Ruk) stay, so a new install finds them.
set -euo pipefail
cd "$(dirname "$0")/.."
manifest=build/app/install_manifest.txt
if [ -f "$manifest" ]; then
  while IFS= read -r file; do rm -f -- "$file"; done < "$manifest"
fi
rm -f -- "${XDG_CONFIG_HOME:-$HOME/.config}/autostart/ramong.desktop"
command -v update-desktop-database >/dev/null &&
  update-desktop-database -q "$HOME/.local/share/applications" || true
echo "라몽을 지웠습니다. 실행 중인 라몽은 트레이 메뉴의 '라몽 종료'로 끝내세요."
