#!/usr/bin/env bash
# Installs what is missing, builds the Release plug-in, installs the VST3 bundle into ~/.vst3 and
# starts the Standalone. Without a display it runs under Xvfb.
# Its build folder (build/product) is its own: the test command never changes what is built here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"

mkdir -p build
cmake -S . -B build/product -G Ninja -DCMAKE_BUILD_TYPE=Release -DAMBY_TESTS=OFF -DAMBY_HOST_TEST=OFF \
  -DAMBY_BENCH=OFF -DAMBY_FUZZ=OFF -DAMBY_SANITIZE= -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ > /dev/null
cmake --build build/product --target AmbyControl_VST3 AmbyControl_Standalone

artefacts=build/product/AmbyControl_artefacts/Release
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Amby Control.vst3.new"
cp -r "$artefacts/VST3/Amby Control.vst3" "$HOME/.vst3/Amby Control.vst3.new"
rm -rf "$HOME/.vst3/Amby Control.vst3"
mv "$HOME/.vst3/Amby Control.vst3.new" "$HOME/.vst3/Amby Control.vst3"
echo "Installed: $HOME/.vst3/Amby Control.vst3"

app="$artefacts/Standalone/Amby Control"
echo "Starting: $app"
if [[ -n "${DISPLAY:-}" ]]; then
  exec "$app" "$@"
else
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$app" "$@"
fi
