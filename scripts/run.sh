#!/usr/bin/env bash
# Installs what is missing, builds the Release plug-in (VST3, LV2 and Standalone), installs the VST3
# bundle into ~/.vst3 and the LV2 bundle into ~/.lv2, then builds "Amby Control Demo" and ends by
# starting it: the plug-in's own editor on a simulated THR30II, no amplifier needed. Without a
# display it runs under Xvfb. Idempotent: a second run rebuilds nothing and installs the same.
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
echo "Starting: $app (the plug-in on a simulated THR30II)"
if [[ -n "${DISPLAY:-}" ]]; then
  exec "$app" "$@"
else
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$app" "$@"
fi
