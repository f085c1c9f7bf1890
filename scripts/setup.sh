#!/usr/bin/env bash
# Installs the Debian packages the project needs when they are missing, then
# configures and builds everything into build/.
#   scripts/setup.sh            install, configure, build
#   BUILD_DIR=other scripts/setup.sh   build elsewhere
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/packages.sh

build=${BUILD_DIR:-build}
if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S . -B "$build" -G Ninja
fi
cmake --build "$build"
