#!/usr/bin/env bash
# Opens the tools from the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
exec build/flvpicker/flvpicker
