#!/usr/bin/env bash
# Builds the Windows x64 plug-in on Debian with MinGW-w64: "Amby Control.vst3" (the bundle layout
# hosts expect: Contents/x86_64-win/Amby Control.vst3) and "Amby Control Demo.exe", Release, with
# the MinGW runtime linked in, so that nothing else needs installing on Windows; then the installer
# of both with NSIS (packaging/windows/installer.nsi): BUILD/Amby-Control-VERSION-windows-x64-setup.exe.
#
# Debian's framework links the system's zlib, libpng and libjpeg, of which Debian has no Windows
# builds: their Debian sources are fetched once with apt-get source (through an apt configuration
# of this build's own, never the system's) and cross-built as static libraries into the build
# folder. Installs what is missing, like the other scripts; idempotent.
#
# usage: scripts/windows.sh [--tests]   (--tests also cross-builds the tests the Windows checks run)
# AMBY_WINDOWS_BUILD: the build folder (default build/windows).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

with_tests=OFF
[[ "${1:-}" == "--tests" ]] && with_tests=ON

bash scripts/install-deps.sh --with-windows

build=${AMBY_WINDOWS_BUILD:-$root/build/windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)
deps=$build/deps
prefix=$deps/prefix
toolchain=$root/cmake/windows-x64-mingw.cmake
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}   # the caller's limit on parallel compiles, when it sets one

export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

# ---------------------------------------------------------------------------------------------
# The three libraries, once.
libraries=(zlib libpng1.6 libjpeg-turbo)
if [[ ! -e "$prefix/.complete" ]]; then
  echo "==== Windows: zlib, libpng and libjpeg from their Debian sources ===="
  rm -rf "$deps"
  mkdir -p "$deps/src" "$prefix/include" "$prefix/lib"

  # A private apt configuration: its own source list (deb-src of the mirror the system uses), its
  # own lists and cache. Nothing of the system's apt is read for sources or changed.
  apt_dir=$deps/apt
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d" "$apt_dir/preferences.d"
  # The suites the system installs from (bookworm, its updates and security), as source entries.
  apt-get indextargets --format '$(SITE) $(RELEASE) $(COMPONENT)' 2>/dev/null \
    | awk '$2 ~ /^bookworm/ && $3 == "main" { print "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]", $1, $2, "main" }' \
    | sort -u > "$apt_dir/sources.list"
  [[ -s "$apt_dir/sources.list" ]] \
    || echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" > "$apt_dir/sources.list"
  apt_opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
            -o "Dir::Etc::preferencesparts=$apt_dir/preferences.d" -o "Dir::State::Lists=$apt_dir/lists"
            -o "Dir::Cache=$apt_dir/cache" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
  apt-get -q "${apt_opts[@]}" update > "$deps/apt-update.log" 2>&1 \
    || { cat "$deps/apt-update.log"; echo "No Debian source packages from: $(cat "$apt_dir/sources.list")" >&2; exit 1; }
  (cd "$deps/src" && apt-get -q "${apt_opts[@]}" source "${libraries[@]}" > "$deps/apt-source.log" 2>&1) \
    || { cat "$deps/apt-source.log"; exit 1; }

  source_of() { find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1; }
  cross() {   # name, source folder, cmake args...: configures a library's own build for Windows
    local name=$1 src=$2; shift 2
    cmake -S "$src" -B "$deps/build/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_INSTALL_PREFIX="$prefix" -DAMBY_WINDOWS_DEPS="$prefix" "$@" > "$deps/$name.configure.log" 2>&1 \
      || { cat "$deps/$name.configure.log"; return 1; }
  }

  # zlib: its Windows resource file is not in Debian's source, so only the static library is built.
  src=$(source_of zlib)
  cross zlib "$src"
  cmake --build "$deps/build/zlib" --target zlibstatic -j "$jobs"
  cp "$deps/build/zlib/libzlibstatic.a" "$prefix/lib/libz.a"
  cp "$src/zlib.h" "$deps/build/zlib/zconf.h" "$prefix/include/"

  src=$(source_of libpng1.6)
  cross libpng "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
  cmake --build "$deps/build/libpng" --target png_static -j "$jobs"
  cp "$deps/build/libpng/libpng16.a" "$prefix/lib/libpng.a"
  cp "$src/png.h" "$src/pngconf.h" "$deps/build/libpng/pnglibconf.h" "$prefix/include/"

  # libjpeg: boolean is the Windows headers' unsigned char, in the library and wherever its headers
  # are included. The framework includes them (with the internal header jpegint.h) inside a
  # namespace of its own, after the Windows headers, and names jpeglibNamespace::boolean: the
  # Windows jconfig.h leaves boolean out once rpcndr.h was read, so here it is always defined.
  src=$(source_of libjpeg-turbo)
  cross libjpeg "$src" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
  jconfig=$deps/build/libjpeg/jconfig.h
  sed -i '/^#ifndef __RPCNDR_H__/,/^#endif/c\
typedef unsigned char boolean;   /* after rpcndr.h too: the same type, in the includer'"'"'s namespace */' "$jconfig"
  grep -q '^typedef unsigned char boolean;' "$jconfig" && ! grep -q __RPCNDR_H__ "$jconfig" \
    || { echo "libjpeg's jconfig.h does not define boolean as expected" >&2; exit 1; }
  cmake --build "$deps/build/libjpeg" --target jpeg-static -j "$jobs"
  cp "$deps/build/libjpeg/libjpeg.a" "$prefix/lib/libjpeg.a"
  cp "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$src/jpegint.h" "$deps/build/libjpeg/jconfig.h" "$prefix/include/"

  touch "$prefix/.complete"
fi

# ---------------------------------------------------------------------------------------------
echo "==== Windows: the plug-in and the demo (MinGW-w64, Release) ===="
product=$build/product
cmake -S . -B "$product" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DAMBY_WINDOWS_DEPS="$prefix" \
  -DJUCE_DIR=/usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 -DCMAKE_BUILD_TYPE=Release -DAMBY_DEMO=ON \
  -DAMBY_TESTS=$with_tests -DAMBY_HOST_TEST=$with_tests -DAMBY_BENCH=OFF -DAMBY_FUZZ=OFF -DAMBY_SANITIZE= \
  > "$build/product.configure.log" 2>&1 || { cat "$build/product.configure.log"; exit 1; }
targets=(AmbyControl_VST3 AmbyControlDemo)
[[ $with_tests == ON ]] && targets+=(core_tests library_tests plugin_tests plugin_host_tests)
cmake --build "$product" --target "${targets[@]}" -j "$jobs"

artefacts=$product/AmbyControl_artefacts/Release

# ---------------------------------------------------------------------------------------------
echo "==== Windows: the installer (NSIS) ===="
version=$(sed -n 's/^project(AmbyControl VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)
[[ -n "$version" ]] || { echo "no version in CMakeLists.txt's project()" >&2; exit 1; }
installer=$build/Amby-Control-$version-windows-x64-setup.exe
# The bundle's files, one by one, for the installer and the uninstaller (which removes only them).
bundle="$artefacts/VST3/Amby Control.vst3"
files=$build/installer-files.nsh
{
  echo "; The VST3 bundle's files, written by scripts/windows.sh."
  echo '!macro InstallBundle'
  (cd "$bundle" && find . -type f | LC_ALL=C sort) | while IFS= read -r f; do
    f=${f#./}
    dir=$(dirname "$f"); [[ $dir == . ]] && dir="" || dir="\\${dir//\//\\}"
    echo "  SetOutPath \"\${BUNDLE}$dir\""
    echo "  File \"$bundle/$f\""
  done
  echo '!macroend'
  echo '!macro RemoveBundle'
  (cd "$bundle" && find . -type f | LC_ALL=C sort) | while IFS= read -r f; do
    echo "  Delete \"\${BUNDLE}\\${f#./}\""
  done | sed 's|/|\\|g'
  (cd "$bundle" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while IFS= read -r d; do
    echo "  RMDir \"\${BUNDLE}\\${d#./}\""
  done | sed 's|/|\\|g'
  echo '  RMDir "${BUNDLE}"'
  echo '!macroend'
} > "$files"
makensis -V2 -NOCD -DVERSION="$version" -DPRODUCT="$artefacts" -DFILES="$files" -DOUTFILE="$installer" \
  packaging/windows/installer.nsi > "$build/installer.log" 2>&1 || { cat "$build/installer.log"; exit 1; }

echo "Windows installer: $installer (installs the VST3 into C:\\Program Files\\Common Files\\VST3; silent with /S)"
echo "Windows VST3: $bundle"
echo "Windows demo: $artefacts/Demo/Amby Control Demo.exe"
