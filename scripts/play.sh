#!/usr/bin/env bash
# Builds the game and starts it. Arguments go to vyr (KEY=value pairs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-play -G Ninja -DVYR_BENCH=OFF
cmake --build build-play -j "$(nproc)" --target vyr
exec build-play/src/vyr "$@"
