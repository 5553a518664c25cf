#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Safe to run again: it installs nothing when everything is there.
set -euo pipefail

packages=(cmake ninja-build g++ clang-14 libclang-rt-14-dev libgtest-dev libgmock-dev
          libbenchmark-dev libpng-dev pkg-config libsdl2-dev libimgui-dev libgl-dev
          libgl1-mesa-dri libstb-dev ncompress zlib1g-dev xvfb x11-apps xdotool)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
