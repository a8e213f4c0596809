#!/usr/bin/env bash
# Sets up, builds the app alone, installs it into ~/.local and starts it in the tray.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh runtime build
prefix="$HOME/.local"
# A build of its own without tests and benchmarks: only what the app needs is compiled.
cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUK_TESTS=OFF \
  -DRUK_BENCH=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build build/app -j "$(nproc)"
cmake --install build/app >/dev/null

# The desktop learns the entry, its icon and that it opens ramong:// and ruk:// links.
apps="$prefix/share/applications"
command -v update-desktop-database >/dev/null && update-desktop-database -q "$apps" || true
xdg-mime default ramong.desktop x-scheme-handler/ramong x-scheme-handler/ruk

# Detached from this terminal, so that closing it does not end the app. A start that ends at
# once either handed over to a copy that runs already (status 0) or could not start.
log=$(mktemp)
setsid "$prefix/bin/ramong" "$@" >/dev/null 2>"$log" < /dev/null &
app=$!
sleep 1
if ! kill -0 "$app" 2>/dev/null; then
  status=0
  wait "$app" || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$log" >&2
    rm -f "$log"
    exit "$status"
  fi
fi
rm -f "$log"
echo "라몽이 트레이에서 실행 중입니다 (Ctrl+Alt+P로 열기). 끝내려면 트레이 아이콘의 메뉴에서 '라몽 종료'를 고르세요."
