#!/usr/bin/env bash
# Installs what is missing, builds the Release plug-in (VST3, LV2 and Standalone), installs the VST3
# bundle into ~/.vst3 and the LV2 bundle into ~/.lv2, then builds "Amby Control Demo" and ends by
# starting it: the plug-in's own editor on a simulated THR30II, no amplifier needed. Without a
# display ($DISPLAY empty) it says so, starts the demo once under Xvfb until its editor shows the
# simulated amp connected, keeps that picture in build/demo-connected.png and returns: 0 when the demo
# came up connected, 1 when it did not. Idempotent: a second run rebuilds nothing and installs the same.
# Its build folder (build/product) is its own: the test command never changes what is built here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"

mkdir -p build
cmake -S . -B build/product -G Ninja -DCMAKE_BUILD_TYPE=Release -DAMBY_TESTS=OFF -DAMBY_HOST_TEST=OFF \
  -DAMBY_BENCH=OFF -DAMBY_FUZZ=OFF -DAMBY_DEMO=ON -DAMBY_SANITIZE= -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ > /dev/null
cmake --build build/product --target AmbyControl_VST3 AmbyControl_LV2 AmbyControl_Standalone

artefacts=build/product/AmbyControl_artefacts/Release

install_bundle() {   # bundle, folder: replaces the installed copy whole, never half
  local bundle=$1 folder=$2 name
  name=$(basename "$bundle")
  mkdir -p "$folder"
  rm -rf "$folder/$name.new"
  cp -r "$bundle" "$folder/$name.new"
  rm -rf "$folder/$name"
  mv "$folder/$name.new" "$folder/$name"
  echo "Installed: $folder/$name"
}
install_bundle "$artefacts/VST3/Amby Control.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/Amby Control.lv2" "$HOME/.lv2"

cmake --build build/product --target AmbyControlDemo
app="$artefacts/Demo/Amby Control Demo"
if [[ -n "${DISPLAY:-}" ]]; then
  echo "Starting: $app (the plug-in on a simulated THR30II)"
  exec "$app" "$@"
fi

# No display: a look at the demo under Xvfb instead of a window that nobody sees and that never ends.
picture="$root/build/demo-connected.png"
echo "No display (DISPLAY is empty): starting the demo under Xvfb until it shows the simulated amp connected."
rm -f "$picture"
status=0
timeout 180 xvfb-run -a -s "-screen 0 1920x1080x24" "$app" --picture "$picture" || status=$?
if (( status != 0 )) || [[ ! -s "$picture" ]]; then
  echo "The demo did not come up connected to the simulated amp (exit status $status)." >&2
  if [[ -s "$picture" ]]; then echo "What it showed: $picture" >&2; fi
  exit 1
fi
cat <<EOF

The plug-in is installed:
  VST3: $HOME/.vst3/Amby Control.vst3
  LV2:  $HOME/.lv2/Amby Control.lv2
The demo came up connected to the simulated amp; its picture: $picture
To use the demo, start it on a desktop (a graphical session):
  bash scripts/run.sh
or directly:
  "$root/$app"
EOF
