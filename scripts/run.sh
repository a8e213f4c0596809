#!/usr/bin/env bash
# Sets up, builds and starts the app.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh normal
exec build/normal/src/app/ramong "$@"
