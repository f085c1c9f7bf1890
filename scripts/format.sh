#!/usr/bin/env bash
# Formats every C++ file git tracks with the house style of .clang-format.
#   scripts/format.sh           rewrite the files in place
#   scripts/format.sh --check   change nothing; list the files that differ and fail
# The style is clang-format 14's reading of .clang-format (Debian 12's); another
# version may place a few lines otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files '*.cpp' '*.h')
case "${1:-}" in
  --check)
    report=$(mktemp)
    trap 'rm -f "$report"' EXIT
    if ! clang-format --dry-run --Werror "${files[@]}" 2>"$report"; then
      grep -o '^[^:]*\.\(cpp\|h\):' "$report" | sort -u | sed 's/:$//; s/^/not formatted: /' >&2
      echo "format: run scripts/format.sh and commit the result" >&2
      exit 1
    fi
    ;;
  "") clang-format -i "${files[@]}" ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac
