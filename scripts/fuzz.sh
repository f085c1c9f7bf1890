#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ and runs them.
#   scripts/fuzz.sh SECONDS              every target for SECONDS seconds
#   scripts/fuzz.sh SECONDS clip_xmldoc  only the targets named
# Targets run side by side, as many as there are cores but at most 6 (FUZZ_JOBS sets
# fewer). Each grows its own work corpus build-fuzz/corpus-<target>, seeded from the
# committed fuzz/corpus/<target>, and gets fuzz/<target>.dict as its dictionary when
# there is one. Whatever breaks a target is saved as build-fuzz/crashes-<target>/
# crash-*, leak-*, timeout-* or oom-* (emptied when the target runs again);
# slow-unit-* files there are listed but not counted. The summary, one line per
# target, also goes to build-fuzz/summary.txt. Exits 1 when a target broke.
# FUZZ_BUILD_DIR puts all of it in another folder.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh SECONDS [target...]" >&2
  exit 2
fi
seconds=$1
shift

scripts/packages.sh clang libclang-rt-14-dev

# Every target has a seed corpus folder of its name.
all=()
for d in fuzz/corpus/*/; do
  all+=("$(basename "$d")")
done
targets=("$@")
((${#targets[@]})) || targets=("${all[@]}")
for t in "${targets[@]}"; do
  if [[ ! -d fuzz/corpus/$t ]]; then
    echo "fuzz: no target $t (targets: ${all[*]})" >&2
    exit 2
  fi
done

build=${FUZZ_BUILD_DIR:-build-fuzz}
if [[ ! -f $build/build.ninja ]]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DFUZZ=ON -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target fuzz_all -j "${FUZZ_BUILD_JOBS:-4}"

cores=$(nproc)
jobs=${FUZZ_JOBS:-$((cores < 6 ? cores : 6))}
((jobs >= 1)) || jobs=1
# Inputs beyond a few pages only slow the search down; 8 KB holds a listing page
# with several episodes, or a feed with several items.
max_len=${FUZZ_MAX_LEN:-8192}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# With ASan's default quarantine and 30-frame allocation stacks a target's memory grows
# by some 30 MB a minute and passes the 2 GB limit within the hour although nothing of
# ours leaks; a smaller quarantine and two-frame stacks keep it flat. Replaying a
# crash file gives the full stacks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64:malloc_context_size=2}

# One target's run; its log and time record stay in build-fuzz/ for the summary.
run_one() {
  local t=$1
  local corpus=$build/corpus-$t crashes=$build/crashes-$t
  # The crash folder tells about this run only; the corpus goes on growing.
  rm -rf "$crashes"
  mkdir -p "$corpus" "$crashes"
  local dict=()
  [[ -f fuzz/$t.dict ]] && dict=(-dict="fuzz/$t.dict")
  local TIMEFORMAT='%R %U %S'
  { time "$build/fuzz/fuzz_$t" "${dict[@]}" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes/" \
      "$corpus" "fuzz/corpus/$t" >"$build/fuzz-$t.log" 2>&1; } 2>"$build/time-$t.txt" || true
}

echo "fuzz: ${targets[*]} for ${seconds} s each, $jobs at a time"
running=0
for t in "${targets[@]}"; do
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$t" &
  running=$((running + 1))
done
wait || true

failed=0
summary=$build/summary.txt
printf '%-14s %8s %8s %14s %8s %8s\n' target wall_s cpu_s executions corpus crashes | tee "$summary"
for t in "${targets[@]}"; do
  read -r wall user sys <"$build/time-$t.txt" || true
  cpu=$(awk -v u="${user:-0}" -v s="${sys:-0}" 'BEGIN { printf "%.0f", u + s }')
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-$t.log" | tail -1)
  corpus=$(find "$build/corpus-$t" -type f | wc -l)
  crashes=$(find "$build/crashes-$t" -type f ! -name 'slow-unit-*' | wc -l)
  printf '%-14s %8.0f %8s %14s %8s %8s\n' "$t" "${wall:-0}" "$cpu" "${execs:-?}" "$corpus" "$crashes" | tee -a "$summary"
  if ((crashes > 0)); then
    failed=1
    find "$build/crashes-$t" -type f ! -name 'slow-unit-*' | sed 's/^/  /'
  fi
  # A unit that took long but ended before the time-out is kept, not counted: when
  # the whole machine stalls, every target running reports one at the same moment.
  # Replaying it tells a slow input from a stall.
  find "$build/crashes-$t" -type f -name 'slow-unit-*' | sed 's/^/  slow, not counted: /'
done
exit "$failed"
