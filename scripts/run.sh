#!/usr/bin/env bash
# Installs what is missing, builds the Release plug-in, installs the VST3 bundle into ~/.vst3 and
# starts the Standalone. Without a display it runs under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh
export CCACHE_BASEDIR="$root"

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DAMBY_TESTS=OFF -DAMBY_HOST_TEST=OFF > /dev/null
cmake --build build/release --target AmbyControl_VST3 AmbyControl_Standalone

artefacts=build/release/AmbyControl_artefacts/Release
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
