#!/usr/bin/env bash
# Builds the benchmarks and runs every performance target, then prints one table:
# target, figure, limit, PASS/FAIL. The full run also writes the table to
# bench/RESULTS.md.
#   bench/run.sh            full sizes (2,000-episode albums, 100,000 lines, 4 MB pages)
#   bench/run.sh --quick    small sizes, for CI: never fails on a figure, only when a
#                           benchmark cannot run
set -uo pipefail
cd "$(dirname "$0")/.."
quick=
[[ "${1:-}" == "--quick" ]] && quick=--quick
build=${BUILD_DIR:-build}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 2
targets=(bench_micro_flvpicker bench_e2e_flvpicker)
cmake --build "$build" --target help | grep -q '^bench_e2e_tabbed:' && targets+=(bench_e2e_tabbed)
cmake --build "$build" -j6 --target "${targets[@]}" >/dev/null || exit 2

results=$(mktemp)
trap 'rm -f "$results"' EXIT
broken=0
run() {
    local status
    QT_QPA_PLATFORM=offscreen "$@" 2>/dev/null | grep '^RESULT' >>"$results"
    status=${PIPESTATUS[0]}
    if [[ $status -ne 0 ]]; then
        echo "bench/run.sh: $* ended with status $status" >&2
        broken=1
    fi
}
micro_flags=(--benchmark_color=false)
[[ -n $quick ]] && micro_flags+=(--benchmark_min_time=0.05)
run "$build/bench/bench_micro_flvpicker" $quick "${micro_flags[@]}"
run "$build/bench/bench_e2e_flvpicker" $quick
if [[ -x $build/bench/bench_e2e_tabbed ]]; then
    run "$build/bench/bench_e2e_tabbed" clipharvest $quick
    run "$build/bench/bench_e2e_tabbed" reelgather $quick
fi

table=$(sort -s -t$'\t' -k2,2 "$results" | awk -F'\t' '
    BEGIN { print "| Target | Figure | Limit | Result |"; print "|---|---|---|---|" }
    { printf "| %s | %s | %s | %s |\n", $2, $3, $4, $5 }')
echo "$table"
failed=$(grep -c $'\tFAIL$' "$results")
if [[ -z $quick ]]; then
    {
        echo "# Benchmark results"
        echo
        echo "The last full run of \`bench/run.sh\` ($(date -u +%Y-%m-%d), $(nproc) cores, offscreen)."
        echo
        echo "$table"
    } >bench/RESULTS.md
fi
[[ $broken -ne 0 ]] && exit 2
[[ -z $quick && $failed -ne 0 ]] && exit 1
exit 0
