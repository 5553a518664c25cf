#!/usr/bin/env bash
# Builds the game and starts it. Arguments go to vyr (KEY=value pairs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-play -G Ninja -DVYR_BENCH=OFF
cmake --build build-play -j "$(nproc)" --target vyr vyr_demo_graphics vyr_demo_dungeon
# The demo data that vyrdata wrote: graphics.dat, dungeon.dat and config.txt.
exec build-play/src/vyr "DIRECTORY=$PWD/build-play/data" "$@"
