#!/usr/bin/env bash
# Builds the benchmarks and runs every performance target, then prints one table:
# target, figure, limit, PASS/FAIL/SKIP. The full run also writes the table into
# build/bench/last-run.md, and the perf profiles of the targets that missed to
# build/bench/profiles/; the tracked bench/RESULTS.md and bench/profiles/ change only
# on purpose, with BENCH_RECORD=1.
#   bench/run.sh            full sizes (2,000-episode albums, long lists, big pages,
#                           the 20 ms runs)
#   BENCH_RECORD=1 bench/run.sh   the same, and the table and profiles of the run
#                           replace those in bench/RESULTS.md and bench/profiles/
#   bench/run.sh --quick    small sizes: never fails on a figure, only when a
#                           benchmark cannot run
#   bench/run.sh --growth   the T2/T3 growth figures alone, full sizes (about 2
#                           minutes): to check that their verdicts hold from run to
#                           run; RESULTS.md is left as it is
#   bench/run.sh --only T1  the T1 loopback figures alone (and the T4 peak memory
#                           measured with them), full sizes, with their profiles on
#                           a miss; RESULTS.md is left as it is
# The windows run offscreen, and on an Xvfb server that this script starts on a free
# display and stops at its end; without one the targets on it print SKIP.
# Not a CTest test: CI does not run benchmarks.
set -uo pipefail
cd "$(dirname "$0")/.."
quick=
growth=
only=
case "${1:-} ${2:-}" in
    "--quick ") quick=--quick ;;
    "--growth ") growth=--growth ;;
    "--only T1") only=--t1 ;;
    " ") ;;
    *) echo "usage: bench/run.sh [--quick|--growth|--only T1]" >&2; exit 2 ;;
esac
build=${BUILD_DIR:-build}
out=$build/bench

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 2
targets=(bench_micro_flvpicker bench_e2e_flvpicker)
# The list is read whole before it is searched: `grep -q` stops reading at the first
# match, and the build tool, still writing (on a machine with few processors it is
# not done yet), died of SIGPIPE, which pipefail turned into "no such target".
known=$(cmake --build "$build" --target help) || exit 2
grep -q '^bench_e2e_tabbed:' <<<"$known" && targets+=(bench_e2e_tabbed)
grep -q '^bench_e2e_episodelines:' <<<"$known" && targets+=(bench_e2e_episodelines)
# As many jobs as this run may use processors (taskset included), at most 6.
jobs=$(nproc)
((jobs > 6)) && jobs=6
cmake --build "$build" -j"$jobs" --target "${targets[@]}" >/dev/null || exit 2

results=$(mktemp)
xvfb_pid=
cleanup() {
    rm -f "$results"
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
    fi
}
trap cleanup EXIT

# A real X server, so that the windows paint as they do on a desktop.
start_xvfb() {
    if ! command -v Xvfb >/dev/null; then
        export BENCH_NO_DISPLAY="Xvfb is not installed (scripts/packages.sh xvfb)"
        return
    fi
    local n
    for n in $(seq 90 140); do
        # A display is taken when its lock or its socket exists.
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        local i
        # Up to 10 s: on two busy processors the server can take seconds to come up.
        for i in $(seq 100); do
            [[ -e /tmp/.X11-unix/X$n ]] && break
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        if [[ -e /tmp/.X11-unix/X$n ]] && kill -0 "$xvfb_pid" 2>/dev/null; then
            export BENCH_DISPLAY=":$n"
            return
        fi
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null
        xvfb_pid=
    done
    export BENCH_NO_DISPLAY="no X server could be started"
}
[[ -z $growth ]] && start_xvfb
unset BENCH_PROFILE_DIR
if [[ -z $quick && -z $growth ]]; then
    [[ -n $only ]] && out=$out/only
    # An absolute build folder ($BUILD_DIR) is taken as it is.
    [[ $out == /* ]] && BENCH_PROFILE_DIR=$out/profiles || BENCH_PROFILE_DIR=$PWD/$out/profiles
    export BENCH_PROFILE_DIR
    rm -rf "$BENCH_PROFILE_DIR"
    command -v perf >/dev/null || unset BENCH_PROFILE_DIR
fi

broken=0
run() {
    local status
    "$@" 2>/dev/null | grep -E '^(RESULT|PROFILE)' >>"$results"
    status=${PIPESTATUS[0]}
    if [[ $status -ne 0 ]]; then
        echo "bench/run.sh: $* ended with status $status" >&2
        broken=1
    fi
}
export QT_QPA_PLATFORM=offscreen
[[ -z $only ]] && run "$build/bench/bench_micro_flvpicker" $quick $growth
run "$build/bench/bench_e2e_flvpicker" $quick $growth $only
if [[ -x $build/bench/bench_e2e_tabbed ]]; then
    run "$build/bench/bench_e2e_tabbed" clipharvest $quick $growth $only
    # reelgather has no growth figure.
    [[ -z $growth ]] && run "$build/bench/bench_e2e_tabbed" reelgather $quick $only
fi
[[ -z $only && -x $build/bench/bench_e2e_episodelines ]] && run "$build/bench/bench_e2e_episodelines" $quick $growth

table=$(grep '^RESULT' "$results" | sort -s -t$'\t' -k2,2 | awk -F'\t' '
    BEGIN { print "| Target | Figure | Limit | Result |"; print "|---|---|---|---|" }
    { printf "| %s | %s | %s | %s |\n", $2, $3, $4, $5 }')
echo "$table"
grep '^PROFILE' "$results" | sed 's/^PROFILE /profile: /'
failed=$(grep -c $'\tFAIL$' "$results")
skipped=$(grep -c $'\tSKIP$' "$results")
display=${BENCH_DISPLAY:+"Xvfb ${BENCH_DISPLAY}"}
display=${display:-"no X server: ${BENCH_NO_DISPLAY:-}"}
# The full run writes its table under the build folder; recorded, it replaces the
# table between the markers of bench/RESULTS.md (keeping the notes around it) and the
# profiles in bench/profiles/.
if [[ -z $quick && -z $growth && -z $only ]]; then
    mkdir -p "$out"
    section=$out/last-run.md
    {
        echo "<!-- last run: begin -->"
        echo "The last full run of \`bench/run.sh\` ($(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -m)," \
             "offscreen and $display): $failed FAIL, $skipped SKIP."
        echo
        echo "$table"
        echo "<!-- last run: end -->"
    } >"$section"
    echo "bench/run.sh: the table is in $section"
fi
if [[ -z $quick && -z $growth && -z $only && -n ${BENCH_RECORD:-} ]]; then
    if grep -q '^<!-- last run: begin -->$' bench/RESULTS.md 2>/dev/null; then
        awk -v file="$section" '
            /^<!-- last run: begin -->$/ { while ((getline line < file) > 0) print line; skip = 1; next }
            /^<!-- last run: end -->$/ { skip = 0; next }
            !skip { print }' bench/RESULTS.md >"$section.new" && mv "$section.new" bench/RESULTS.md
    else
        { echo "# Benchmark results"; echo; cat "$section"; } >bench/RESULTS.md
    fi
    rm -rf bench/profiles
    [[ -d $out/profiles ]] && cp -r "$out/profiles" bench/profiles
    echo "bench/run.sh: recorded in bench/RESULTS.md and bench/profiles/"
fi
[[ $broken -ne 0 ]] && exit 2
[[ -z $quick && $failed -ne 0 ]] && exit 1
exit 0
