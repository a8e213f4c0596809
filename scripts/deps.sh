#!/usr/bin/env bash
# Installs every Debian package the build, the app and the tests need, when missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev clang-format pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev qt6-qpa-plugins libqt6svg6 qt6-translations-l10n
  libsimdjson-dev libbenchmark-dev
  xvfb xauth x11-utils x11-xkb-utils xdotool trayer dbus dbus-x11 imagemagick
  fonts-noto-cjk hicolor-icon-theme adwaita-icon-theme
  xterm ccache
  qt6-svg-dev libmd4c-dev libxcb1-dev libxcb-keysyms1-dev libx11-xcb-dev libxkbcommon-dev
  openbox ibus ibus-hangul sway waybar xwayland grim x11-xserver-utils at-spi2-core python3-pyatspi python3-dbus python3-gi
  xdg-utils hyperfine fish dash librsvg2-bin
  libical-dev
)
# The real-tools integration test needs npm; a machine may have its own Node.js.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
