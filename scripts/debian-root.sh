# Sourced by the scripts that try the project on a fresh minimal Debian (check-package-root.sh,
# first-contact.sh): bootstraps this machine's release into a folder, from the mirror its apt
# uses, with its sources, and mounts what programs inside expect. Needs root and debootstrap.
# debian_root DIR [PACKAGE...]  bootstraps DIR (which must not exist) with the extra packages;
#                               the mounts and DIR go when the calling script exits
# in_root COMMAND...            runs COMMAND in DIR as root, with a plain environment
# root_packages                 the packages installed in DIR, sorted

root_mounts=()
root_dir=""
root_suite=""
root_cleanup() {
  local i
  for ((i = ${#root_mounts[@]} - 1; i >= 0; i--)); do
    umount "${root_mounts[$i]}" 2>/dev/null || umount -l "${root_mounts[$i]}" || true
  done
  [ -z "$root_dir" ] || [ -n "${RUK_KEEP_ROOT:-}" ] || rm -rf --one-file-system "$root_dir"
}

in_root() { chroot "$root_dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
root_packages() { in_root dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | sed -n 's/^ii *//p' | sort; }

debian_root() {
  local dir=$1 include f start sources=() mirror
  include=$(IFS=,; echo "${*:2}")
  [ "$(id -u)" -eq 0 ] || { echo "needs root (debootstrap, chroot, mount)" >&2; return 1; }
  command -v debootstrap >/dev/null || { echo "needs debootstrap" >&2; return 1; }
  [ ! -e "$dir" ] || { echo "$dir exists; give a new folder" >&2; return 1; }
  root_suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sources+=("$f")
  done
  # The first plain Debian archive among them (not its security archive).
  mirror=${RUK_DEBIAN_MIRROR:-$(cat "${sources[@]}" /dev/null |
    grep -oE '^(deb|URIs:) +https?://[^ ]+/debian/?( |$)' | awk 'NR == 1 {print $2}' || true)}
  mirror=${mirror:-http://deb.debian.org/debian}

  root_dir=$dir
  trap root_cleanup EXIT
  start=$SECONDS
  mkdir -p "$dir"
  debootstrap --variant=minbase ${include:+--include="$include"} "$root_suite" "$dir" "$mirror" \
    >"$dir.debootstrap.log" 2>&1 || {
    tail -n 20 "$dir.debootstrap.log" >&2
    rm -f "$dir.debootstrap.log"
    return 1
  }
  rm -f "$dir.debootstrap.log"
  echo "minimal $root_suite${include:+ with $include} bootstrapped from $mirror in $((SECONDS - start)) s"
  # The same sources as this machine (updates, security), so what is installed there matches
  # what was built here.
  rm -f "$dir/etc/apt/sources.list"
  for f in "${sources[@]}"; do cp "$f" "$dir$f"; done
  cp /etc/resolv.conf "$dir/etc/resolv.conf"
  # sudo looks the host name up; the root shares this machine's.
  grep -qs "$(hostname)" "$dir/etc/hosts" || echo "127.0.1.1 $(hostname)" >>"$dir/etc/hosts"
  mount -t proc proc "$dir/proc" && root_mounts+=("$dir/proc")
  mount -t sysfs sys "$dir/sys" && root_mounts+=("$dir/sys")
  for m in dev dev/pts dev/shm; do
    mount --bind "/$m" "$dir/$m" && root_mounts+=("$dir/$m")
  done
  in_root apt-get update -qq
}
