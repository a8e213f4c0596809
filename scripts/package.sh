#!/usr/bin/env bash
# Builds the Debian package build/package/ramong_VERSION_ARCH.deb from the app's install rules:
# the binary, its desktop entry, icons and AppStream metainfo, with the library packages it
# needs found by dpkg-shlibdeps. Install it with `sudo apt-get install ./build/package/ramong_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh runtime build package
cmake --preset package >/dev/null
cmake --build --preset package -j "$(nproc)"
rm -f build/package/ramong_*.deb
(cd build/package && cpack -G DEB >/dev/null)
deb=$(ls build/package/ramong_*.deb)
echo "$deb ($(du -k "$deb" | cut -f1) KiB)"
