#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (the "asan" preset of CMakePresets.json: a Debug build at -O1, so that
# our asserts and Qt's own run too) and runs the whole CTest suite there. Any report,
# or a failed assert, in a test or in a program a test starts, fails the run.
#   scripts/sanitize.sh                 install what is missing, configure, build, test
#   JOBS=2 scripts/sanitize.sh          fewer parallel compilations (Ninja's default otherwise)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/packages.sh

build=build-asan
# Configured every time: a tree made by an older preset takes the current settings.
cmake --preset asan >/dev/null
cmake --build "$build" ${JOBS:+-j "$JOBS"}

# Exported, so that the helper programs the close tests start, the drivers the quick
# benchmarks start and the tour see the same options as the tests themselves.
#  - detect_leaks: LeakSanitizer at every exit (flvpicker's close during a run ends
#    with std::_Exit on purpose, so nothing is checked there);
#  - abort_on_error: a report ends the process with SIGABRT, which no test mistakes
#    for a status it expects;
#  - strict_string_checks: the C string functions check their whole argument, not
#    only the bytes they read;
#  - detect_stack_use_after_return, check_initialization_order, strict_init_order:
#    the checks ASan leaves off by default;
#  - LeakSanitizer's suppressions name only allocations a third-party library makes
#    for itself; see the file for the rules.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp"

ctest --test-dir "$build" --output-on-failure -j4
