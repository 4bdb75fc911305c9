#!/usr/bin/env bash
# Makes the README's pictures: builds the demo's tests in a build folder of its own
# (build/screenshots), runs the window tests under Xvfb, where they drive "Amby Control Demo" through
# its amp-side actions and take a picture at each state worth showing, and puts those pictures into
# docs/images/ (replacing what was there). Commit the pictures with the change that altered them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"

build=build/screenshots
mkdir -p build
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAMBY_TESTS=ON -DAMBY_HOST_TEST=OFF \
  -DAMBY_BENCH=OFF -DAMBY_FUZZ=OFF -DAMBY_DEMO=ON -DAMBY_SANITIZE= -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ > /dev/null
cmake --build "$build" --target demo_tests

rm -rf "$build/artefacts"
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/tests/demo_tests" --gtest_filter='DemoWindow_.*'

shopt -s nullglob
pictures=("$build"/artefacts/demo-*.png)
if (( ${#pictures[@]} == 0 )); then
  echo "the demo's tests took no picture" >&2
  exit 1
fi
mkdir -p docs/images
rm -f docs/images/*.png
for picture in "${pictures[@]}"; do
  name=$(basename "$picture")
  cp "$picture" "docs/images/${name#demo-}"
  echo "docs/images/${name#demo-}"
done

# The pictures of single parts come from the editor's own tests: the set list in the drawer and in
# the header, the amp's alerts in the strip, the tuner.
cmake --build "$build" --target gui_tests
xvfb-run -a -s "-screen 0 1920x1080x24" "$build/tests/gui_tests" \
  --gtest_filter='SetListDrawer.*:Alerts.*:Tuner.ReadsTheNoteWithASettlingNeedleAndGreenWhenInTune' > /dev/null
for pair in header-set-list:set-list-header library-set-list:set-list strip-alerts:strip-alerts tuner-in-tune:tuner; do
  from="$build/artefacts/${pair%%:*}.png" to="docs/images/${pair##*:}.png"
  if [[ ! -f "$from" ]]; then
    echo "screenshots: the editor's tests made no ${pair%%:*}.png" >&2
    exit 1
  fi
  cp "$from" "$to"
  echo "$to"
done
