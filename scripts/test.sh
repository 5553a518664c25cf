#!/usr/bin/env bash
# Builds everything and runs every test: the plain build, the sanitizer build
# (AddressSanitizer and UndefinedBehaviorSanitizer) and the fuzz smoke runs,
# all as tests of one ctest run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
cmake -S . -B build -G Ninja -DVYR_SUBBUILDS=ON
cmake --build build -j "$jobs"
cd build
ctest --output-on-failure -j "$jobs"
