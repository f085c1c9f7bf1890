#!/usr/bin/env bash
# Installs the Debian packages the project needs when they are missing: with
# apt-get as root, otherwise it prints the sudo line and fails. scripts/setup.sh and
# scripts/sanitize.sh both start with it; scripts/fuzz.sh names the extra packages
# it needs as arguments.
#   scripts/packages.sh [extra-package...]
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config curl clang-format
  qt6-base-dev libgl-dev
  libcurl4-openssl-dev libpugixml-dev libcpp-httplib-dev libbenchmark-dev
  fonts-wqy-zenhei
  xvfb linux-perf
  libxcb1-dev libxcb-xtest0-dev   # the X server tests act as window manager and user (xcb, XTEST)
  appstream desktop-file-utils    # the install test validates the metainfo and desktop entries
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "setup: these packages are missing; install them with:"
    echo "  sudo apt-get install ${missing[*]}"
    exit 1
  fi
fi
