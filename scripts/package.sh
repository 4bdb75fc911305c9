#!/usr/bin/env bash
# Builds the Debian package of Amby Control, amby-control_<version>_amd64.deb: the VST3 bundle in
# /usr/lib/vst3, the LV2 bundle in /usr/lib/lv2, and Amby Control Demo as /usr/bin/amby-control-demo
# with its desktop entry and manual page; the licence in /usr/share/doc/amby-control/copyright.
# packaging/CMakeLists.txt says what goes in and which dependencies are added by hand.
#
#   bash scripts/package.sh              installs what is missing, builds the Release plug-in and the
#                                        demo in build/product (as scripts/run.sh does, with the same
#                                        options, so the two share that folder) and writes the
#                                        package into build/package/
#   bash scripts/package.sh --built DIR  packages the Release build in DIR as it is (builds nothing)
#                                        into DIR/package/; the test command's host stage does this
#
# The package replaces an older one of the same name whole (it is made beside it and renamed). The
# last line printed is the package's full path.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

usage() { echo "usage: $0 [--built BUILD_DIR]" >&2; exit 2; }

if [[ $# -eq 0 ]]; then
  bash scripts/install-deps.sh
  export CCACHE_BASEDIR="$root"
  export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
  build=build/product
  out=build/package
  mkdir -p build
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DAMBY_TESTS=OFF -DAMBY_HOST_TEST=OFF \
    -DAMBY_BENCH=OFF -DAMBY_FUZZ=OFF -DAMBY_DEMO=ON -DAMBY_SANITIZE= -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ > /dev/null
  cmake --build "$build" --target AmbyControl_VST3 AmbyControl_LV2 AmbyControlDemo
elif [[ $# -eq 2 && "$1" == "--built" ]]; then
  build=$2
  out=$build/package
else
  usage
fi

# Only a Release build without sanitizers is what a user gets.
cache="$build/CMakeCache.txt"
[[ -f "$cache" ]] || { echo "package: $build is not a configured build folder (no CMakeCache.txt)" >&2; exit 1; }
setting() { sed -n "s/^$1:[A-Z]*=//p" "$cache"; }
if [[ "$(setting CMAKE_BUILD_TYPE)" != Release || -n "$(setting AMBY_SANITIZE)" || "$(setting AMBY_DEMO)" != ON ]]; then
  echo "package: $build is not a Release build with the demo and without sanitizers" \
       "(CMAKE_BUILD_TYPE=$(setting CMAKE_BUILD_TYPE), AMBY_SANITIZE=$(setting AMBY_SANITIZE), AMBY_DEMO=$(setting AMBY_DEMO))" >&2
  exit 1
fi
for tool in cpack dpkg-shlibdeps dpkg-deb file; do
  command -v "$tool" > /dev/null || { echo "package: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

# CPack writes the package into a folder of its own; it is then renamed into place.
mkdir -p "$out"
staging=$(mktemp -d "$out/.cpack.XXXXXX")
trap 'rm -rf "$staging"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$staging" > "$staging/cpack.log" 2>&1 \
  || { cat "$staging/cpack.log" >&2; exit 1; }
made=("$staging"/amby-control_*_amd64.deb)
[[ ${#made[@]} -eq 1 && -f "${made[0]}" ]] || { echo "package: CPack made no single package in $staging" >&2; exit 1; }
deb="$(cd "$out" && pwd)/$(basename "${made[0]}")"
mv -f "${made[0]}" "$deb"

echo "Install it:  sudo apt install $deb"
echo "Remove it:   sudo apt remove amby-control"
echo "$deb"
