#!/usr/bin/env bash
# Shows the three tools working on the sample sites, with settings of their own.
#
# With a display: starts samplesites, writes a settings folder that points every
# base address at it, and opens flvpicker, clipharvest and reelgather with that
# folder as their XDG_CONFIG_HOME (the user's own settings are not touched). The
# tabbed programs' address boxes already hold the sample addresses; flvpicker's
# addresses are printed, and the first one is put on the clipboard, so that picking
# a site pastes it. Closing the three windows stops the sample server.
#
# Without a display ($DISPLAY and $WAYLAND_DISPLAY unset): runs the tour instead,
# offscreen. It clicks every collector, prints the lines each one leaves, writes a
# screenshot of each window into build/tour-screenshots/ and exits with the tour's
# status (0 only when every collector gave its expected lines, in its window and
# through episodelines).
#
#   scripts/run.sh                   as above, from the build made by scripts/setup.sh
#   BUILD_DIR=other scripts/run.sh   use another build folder
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
for exe in tour/tour samplesites/samplesites flvpicker/flvpicker clipharvest/clipharvest reelgather/reelgather episodelines/episodelines; do
  if [[ ! -x "$build/$exe" ]]; then
    echo "run: $build/$exe is missing; build first with scripts/setup.sh" >&2
    exit 1
  fi
done

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  shots="$build/tour-screenshots"
  rm -rf "$shots"
  echo "run: no display; touring every collector offscreen (screenshots: $shots)"
  status=0
  QT_QPA_PLATFORM=offscreen "$build/tour/tour" --screenshots "$shots" || status=$?
  echo "run: screenshots of the windows are in $shots"
  exit "$status"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/movietools-run.XXXXXX")
pids=()
server=""
clip=""

stop_all() {
  trap - EXIT INT TERM HUP
  for pid in "${pids[@]}" $clip; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}" $clip; do
    wait "$pid" 2>/dev/null || true
  done
  if [[ -n "$server" ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    echo "run: sample server stopped"
  fi
  rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

"$build/samplesites/samplesites" --write-settings "$work/config" >"$work/server.out" &
server=$!
for _ in $(seq 100); do
  grep -qx ready "$work/server.out" && break
  if ! kill -0 "$server" 2>/dev/null; then
    echo "run: samplesites ended before it was ready" >&2
    server=""
    exit 1
  fi
  sleep 0.1
done
if ! grep -qx ready "$work/server.out"; then
  echo "run: samplesites did not get ready" >&2
  exit 1
fi

base=$(awk -F'\t' '$1 == "base" { print $2 }' "$work/server.out")
echo "run: sample sites at $base; settings of this run in $work/config"
echo
echo "flvpicker: pick a site, type the pages into 需要采集多少页?: and click 开   始   分   析."
echo "Picking a site pastes the clipboard; copy the address of the site you want first:"
first=""
while IFS=$'\t' read -r kind program site caption setting siteBase sample box pages; do
  [[ $kind == site && $program == flvpicker ]] || continue
  [[ -n $first ]] || first=$sample
  if [[ $pages == - ]]; then pages=""; else pages="  (pages: $pages)"; fi
  printf '  %s\t%s%s\n' "$caption" "$sample" "$pages"
done <"$work/server.out"
echo "On the clipboard now: $first"
echo
echo "clipharvest and reelgather: the address boxes hold the sample addresses; click the"
echo "collect buttons of each tab (reelgather opens on its 关于 tab)."
echo "Close the three windows to stop the sample server."

"$build/tour/tour" --hold-clipboard "$first" &
clip=$!

for program in flvpicker clipharvest reelgather; do
  XDG_CONFIG_HOME="$work/config" "$build/$program/$program" &
  pids+=($!)
done

for pid in "${pids[@]}"; do
  wait "$pid" || true
done
pids=()
