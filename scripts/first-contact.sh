#!/usr/bin/env bash
# Tries the README's two commands as a new user would, and measures them: bootstraps a minimal
# Debian (this machine's release, with git, sudo and ca-certificates) into DIR, adds a plain user
# with sudo rights, clones this checkout's HEAD there and runs, as that user in a login shell
# without LANG (`su - user`), `bash scripts/run.sh` on a throw-away desktop of this machine and
# then `bash scripts/test.sh`. For each it prints the packages it installed, their download and
# installed size and its time; the whole output of each is in DIR.run.log and DIR.test.log.
# The user's commands see RUK_TRIAL_CORES cores (default 8, as `nproc` does). DIR must not
# exist; it is removed at the end (RUK_KEEP_ROOT=1 keeps it). Needs root and debootstrap;
# takes about 45 minutes, or 5 with `run` for the first command alone.
# Usage: first-contact.sh [DIR [run]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=${1:-/var/tmp/ramong-first-contact}
only=${2:-}
cores=${RUK_TRIAL_CORES:-8}
[ "$cores" -le "$(nproc)" ] || cores=$(nproc)
# The last cores of the machine, away from what its own work tends to take first.
cpus=$(($(nproc) - cores))-$(($(nproc) - 1))
# shellcheck source=debian-root.sh
source "$here/debian-root.sh"
debian_root "$root" git sudo ca-certificates

in_root useradd -m -s /bin/bash -G sudo user
# Unattended: the user's sudo asks no password, where a person types it once.
echo 'user ALL=(ALL) NOPASSWD: ALL' >"$root/etc/sudoers.d/user"
chmod 0440 "$root/etc/sudoers.d/user"
# A clone as a person's: the checked-out branch alone, nothing of this checkout's state.
# shellcheck disable=SC2046
git -C "$here/.." bundle create "$root/home/user/ramong.bundle" HEAD $(git -C "$here/.." symbolic-ref -q HEAD) 2>/dev/null
in_root chown user:user /home/user/ramong.bundle
in_root su - user -c 'git -c advice.detachedHead=false clone -q ramong.bundle ramong && rm ramong.bundle'
echo "cloned $(git -C "$here/.." log -1 --format='%h %cd' --date=iso) into $root/home/user/ramong"

# One command as the user: what it installed and how long it took.
trial() {
  local name=$1 command=$2 setting=${3:-} before start status=0 new download installed
  before=$(root_packages)
  rm -f "$root"/var/cache/apt/archives/*.deb
  start=$SECONDS
  taskset -c "$cpus" chroot "$root" su - user -c "${setting}cd ramong && $command" \
    >"$root.$name.log" 2>&1 || status=$?
  local took=$((SECONDS - start))
  new=$(root_packages | comm -13 <(echo "$before") -)
  download=$(du -cb "$root"/var/cache/apt/archives/*.deb 2>/dev/null | tail -n 1 | cut -f1)
  installed=0
  # shellcheck disable=SC2086
  [ -z "$new" ] || installed=$(in_root dpkg-query -W -f='${Installed-Size}\n' $new | awk '{s += $1} END {print s}')
  printf '%s: exit %d, %d min %02d s on %d cores; %d packages, %d MB download, %d MB installed\n' \
    "$command" "$status" $((took / 60)) $((took % 60)) "$cores" "$(echo "$new" | grep -c . || true)" \
    $((${download:-0} / 1000000)) $((installed / 1000))
  tail -n 3 "$root.$name.log" | sed 's/^/  | /'
  return "$status"
}

# run.sh wants a desktop session: a throw-away one of this machine, which the root reaches
# through its abstract X socket (the root shares this machine's network namespace).
failed=0
display_file=$(mktemp)
bash "$here/with-desktop.sh" bash -c 'echo "$DISPLAY $$" >"$0"; exec sleep infinity' "$display_file" 2>/dev/null &
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
read -r display holder <"$display_file"
rm -f "$display_file"
trial run "bash scripts/run.sh" "export DISPLAY=$display; " || failed=1
# The desktop goes, and the app that run.sh left running with it.
{ kill "$holder" && wait; } 2>/dev/null || true
[ "$only" = run ] || trial test "bash scripts/test.sh" || failed=1
exit "$failed"
