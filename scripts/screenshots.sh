#!/usr/bin/env bash
# Regenerates docs/screenshots/*.png from the real windows: the tour clicks every
# collector on the sample sites offscreen and photographs each window after its run;
# the pictures the README shows are copied into docs/screenshots/. Run it after any
# change to a window, then commit the pictures.
#
#   scripts/screenshots.sh                   from the build made by scripts/setup.sh
#   BUILD_DIR=other scripts/screenshots.sh   use another build folder
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
if [[ ! -x "$build/tour/tour" ]]; then
  echo "screenshots: $build/tour/tour is missing; build first with scripts/setup.sh" >&2
  exit 1
fi
# The windows' captions are Chinese: without a CJK font they come out as boxes.
if ! fc-list 'WenQuanYi Zen Hei' family | grep -q .; then
  echo "screenshots: the font WenQuanYi Zen Hei is missing; scripts/setup.sh installs it (fonts-wqy-zenhei)" >&2
  exit 1
fi

shown=(
  flvpicker-youku
  clipharvest-site56-generate
  clipharvest-tudou-submit-forward
  clipharvest-sina-forward
  clipharvest-youku-generate
  clipharvest-segments
  reelgather-about
  reelgather-youku
  reelgather-site56
  reelgather-tudou
)

work=$(mktemp -d "${TMPDIR:-/tmp}/movietools-shots.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A fixed port keeps the addresses in the pictures the same from one run to the next.
done_ok=""
for port in 47100 47101 47102 47103 0; do
  if QT_QPA_PLATFORM=offscreen "$build/tour/tour" --port "$port" --palette-png --verdicts-only \
      --screenshots "$work/png" >"$work/tour.out" 2>&1; then
    done_ok=yes
    break
  fi
  # Another program holding the port is worth another try; failed collectors are not.
  grep -q 'sample server did not start' "$work/tour.out" || break
done
if [[ -z $done_ok ]]; then
  cat "$work/tour.out" >&2
  echo "screenshots: the tour failed; docs/screenshots/ is left as it was" >&2
  exit 1
fi

mkdir -p docs/screenshots
for name in "${shown[@]}"; do
  cp "$work/png/$name.png" "docs/screenshots/$name.png"
done
tail -n 1 "$work/tour.out"
ls -l docs/screenshots/
