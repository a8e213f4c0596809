#!/usr/bin/env bash
# Sets up, builds the app alone, installs it into ~/.local and starts it in the tray.
# Arguments go to the app (e.g. --show-popover).
set -euo pipefail
cd "$(dirname "$0")/.."

# The app runs only on a desktop: say so before anything is installed or built.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "라몽은 그래픽 세션(X11 또는 Wayland 데스크톱)에서만 실행됩니다. 데스크톱에 로그인한 뒤 그 안의 터미널에서 다시 실행하세요." >&2
  echo "Ramong needs a graphical session (an X11 or Wayland desktop): run this again from a terminal inside your desktop session." >&2
  exit 1
fi

bash scripts/deps.sh runtime build
prefix="$HOME/.local"
# A build of its own without tests and benchmarks: only what the app needs is compiled.
cmake --preset app -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build --preset app -j "$(nproc)"
cmake --install build/app >/dev/null

# The desktop learns the entry, its icon and that it opens ramong:// and ruk:// links.
apps="$prefix/share/applications"
command -v update-desktop-database >/dev/null && update-desktop-database -q "$apps" || true
xdg-mime default ramong.desktop x-scheme-handler/ramong x-scheme-handler/ruk

# Detached from this terminal, so that closing it does not end the app. What it says on
# standard error (no tray, for one) goes to a log that is shown here.
log="${XDG_STATE_HOME:-$HOME/.local/state}/ramong/ramong.log"
mkdir -p "$(dirname "$log")"
setsid "$prefix/bin/ramong" "$@" >/dev/null 2>"$log" </dev/null &
app=$!
# The tray is looked for in the app's first moments; a start that ends at once either
# handed over to a copy that runs already (status 0) or could not start.
sleep 2
if ! kill -0 "$app" 2>/dev/null; then
  status=0
  wait "$app" || status=$?
  cat "$log" >&2
  [ "$status" -eq 0 ] || exit "$status"
  echo "라몽이 이미 실행 중입니다. 할 일 창은 Ctrl+Alt+P 또는 'ramong --show-popover'로 엽니다."
  exit 0
fi
# Qt's note that a login without a runtime folder (`su -`, ssh) gets a private one in /tmp
# is no trouble: the app then keeps its socket beside its lock.
said=$(grep -v '^QStandardPaths: XDG_RUNTIME_DIR not set' "$log" || true)
if [ -n "$said" ]; then
  # Running, but with something to say: most often that there is no tray to show the icon in.
  echo "$said" >&2
  echo "라몽이 실행 중이지만 위 내용을 확인하세요. 할 일 창은 '$prefix/bin/ramong --show-popover'로 엽니다 (로그: $log)." >&2
  exit 0
fi
echo "라몽이 트레이에서 실행 중입니다 (Ctrl+Alt+P 또는 'ramong --show-popover'로 열기). 끝내려면 트레이 아이콘의 메뉴에서 '라몽 종료'를 고르세요."
