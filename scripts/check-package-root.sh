#!/usr/bin/env bash
# Installs the package into a throw-away minimal Debian root, as on a user's fresh machine:
# bootstraps the host's release into DIR (debootstrap, from the mirror this machine's apt uses),
# installs the package there with `apt-get install --no-install-recommends ./ramong_*.deb`, so
# its Depends alone must bring everything it needs to start, starts it as a plain user of that
# root on a throw-away desktop of this machine and looks for its tray icon, then removes it
# with what it brought and checks that none of its files is left and that nothing made or
# changed meanwhile still names it.
# DIR must not exist; it is removed at the end.
# Needs root and debootstrap. Usage: check-package-root.sh DEB DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
deb=$(realpath "$1")
root=$2
# shellcheck source=debian-root.sh
source "$here/debian-root.sh"
debian_root "$root"
in_root useradd -m -s /bin/sh person
in_root install -d -m 0700 -o person -g person /tmp/ramong-run

# What changes in the root from here on is looked through once the package is gone again.
root_packages >"$root.packages"
touch "$root.stamp"
trap 'rm -f "$root.packages" "$root.stamp"; root_cleanup' EXIT

cp "$deb" "$root/tmp/"
start=$SECONDS
# Without what it only recommends: its Depends alone must make it start.
in_root apt-get install -y -qq --no-install-recommends "./tmp/$(basename "$deb")" >/dev/null
brought=$(($(root_packages | comm -13 "$root.packages" - | wc -l) - 1))
download=$(du -cb "$root"/var/cache/apt/archives/*.deb 2>/dev/null | tail -n 1 | cut -f1)
echo "check-package-root: apt-get install ./$(basename "$deb") brought $brought packages ($((${download:-0} / 1000000)) MB) in $((SECONDS - start)) s"
missing=$(in_root ldd /usr/bin/ramong | grep 'not found' || true)
[ -z "$missing" ] || { echo "check-package-root: libraries the package does not bring: $missing" >&2; exit 1; }

# The app of the root, as its plain user, on a desktop of this machine: the root gets only
# the desktop's X socket, so nothing of the desktop's own packages can stand in for one the
# package failed to bring.
mkdir -p "$root/tmp/.X11-unix"
started=0
RUK_CHECK_ROOT=$root bash "$here/with-desktop.sh" bash -c '
  mount --bind /tmp/.X11-unix "$RUK_CHECK_ROOT/tmp/.X11-unix"
  trap "umount \"\$RUK_CHECK_ROOT/tmp/.X11-unix\"" EXIT
  bash "$0" "$RUK_CHECK_ROOT/tmp/app.log" chroot --userspec=person:person "$RUK_CHECK_ROOT" \
    env -i HOME=/home/person PATH=/usr/bin:/bin DISPLAY="$DISPLAY" XDG_RUNTIME_DIR=/tmp/ramong-run \
    /usr/bin/ramong' "$here/shows-tray-icon.sh" && started=1

in_root apt-get remove -y -qq ramong >/dev/null
in_root apt-get autoremove --purge -y -qq >/dev/null
# Of the package's files none is left, and no file made or changed since it came (caches that
# its triggers updated, say) still names it. apt keeps what the minimal system's own packages
# recommend (ca-certificates for apt, perl...) once something brought it: that is not ours.
left=()
while IFS= read -r file; do
  [ -e "$root$file" ] || [ -L "$root$file" ] && left+=("$file")
done < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}')
while IFS= read -r file; do
  left+=("${file#"$root"}")
done < <(find "$root" -xdev \( -path "$root/proc" -o -path "$root/sys" -o -path "$root/dev" -o -path "$root/tmp" \
  -o -path "$root/var/log" -o -path "$root/var/lib/apt" -o -path "$root/var/lib/dpkg" -o -path "$root/var/cache/apt" \
  -o -path "$root/home/person" \) -prune -o -newer "$root.stamp" \( -iname '*ramong*' -print -o -type f \
  -exec grep -lIi ramong {} + \) 2>/dev/null | sort -u)
kept=$(root_packages | comm -13 "$root.packages" - | wc -l)
if [ ${#left[@]} -gt 0 ]; then
  echo "check-package-root: removing the package left:" >&2
  printf '  %s\n' "${left[@]}" >&2
  exit 1
fi
[ "$started" -eq 1 ] || { echo "check-package-root: the root's app showed no tray icon" >&2; exit 1; }
echo "check-package-root: installed into a fresh $root_suite root, started in the tray and removed without a trace ($kept packages that the minimal system recommends stay)"
