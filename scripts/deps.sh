#!/usr/bin/env bash
# Installs the Debian packages of the named sets that are missing (with sudo when not root):
#   runtime  what the installed app needs to run on a desktop
#   build    what compiles it (the app alone, as scripts/run.sh builds it)
#   package  what turns the build into a .deb and checks it (scripts/package.sh, check-package.sh)
#   test     the tests, sanitizers, fuzzing, benchmarks and the throw-away desktops
# No set named means all of them. `deps.sh --list SET...` prints the packages instead.
set -euo pipefail

runtime=(
  libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 libqt6svg6 qt6-qpa-plugins
  qt6-translations-l10n libsimdjson14 libmd4c0 libxcb1 libxcb-keysyms1
  fonts-noto-cjk hicolor-icon-theme xdg-utils dbus
  libqt6network6 libical3 libqt6keychain1 libsecret-1-0
)
build=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6opengl6-dev libgl-dev
  libsimdjson-dev libmd4c-dev libxcb1-dev libxcb-keysyms1-dev libx11-xcb-dev libxkbcommon-dev
  libical-dev qtkeychain-qt6-dev libxxhash-dev
)
package=(
  dpkg-dev file desktop-file-utils appstream lintian debootstrap
)
test=(
  git ccache clang libclang-rt-14-dev clang-format libbenchmark-dev strace
  xvfb xauth x11-utils x11-xkb-utils x11-xserver-utils xdotool openbox trayer dbus-x11
  imagemagick librsvg2-bin adwaita-icon-theme xterm
  ibus ibus-hangul libglib2.0-bin at-spi2-core python3 python3-pyatspi python3-dbus python3-gi
  sway waybar xwayland grim
  zsh fish dash procps
  radicale xandikos python3-caldav gnome-keyring libsecret-tools
)

list=0
if [ "${1:-}" = "--list" ]; then
  list=1
  shift
fi
# The real-tools test installs the AI tools with npm; a machine may have its own Node.js.
if [ "$list" -eq 1 ] || ! command -v npm >/dev/null 2>&1; then
  test+=(nodejs npm)
fi
[ $# -gt 0 ] || set -- runtime build package test
packages=()
for set in "$@"; do
  case $set in
    runtime) packages+=("${runtime[@]}") ;;
    build) packages+=("${build[@]}") ;;
    package) packages+=("${package[@]}") ;;
    test) packages+=("${test[@]}") ;;
    *) echo "deps.sh: unknown set '$set' (runtime, build, package, test)" >&2; exit 2 ;;
  esac
done
if [ "$list" -eq 1 ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# sudo clears the environment, so the front end goes on the command line: no install stops
# at a question or prints debconf's warnings.
apt=(env DEBIAN_FRONTEND=noninteractive apt-get)
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || {
    echo "deps.sh: these packages are missing and there is no sudo to install them:" >&2
    echo "  ${missing[*]}" >&2
    exit 1
  }
  apt=(sudo DEBIAN_FRONTEND=noninteractive apt-get)
fi
echo "Installing ${#missing[@]} packages ($*): ${missing[*]}"
"${apt[@]}" update -qq
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
