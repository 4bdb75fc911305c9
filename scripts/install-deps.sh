#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the scripts use. Idempotent: only what is
# missing is installed, so a second run does nothing and asks no mirror.
# The build is made and tested on Debian 12 (bookworm), Linux x86_64, with its JUCE 7.0.5
# (juce-modules-source). Elsewhere it names the packages to find under that system's own names.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git python3
  juce-modules-source
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev lld
  xvfb xauth fontconfig-config fonts-dejavu-core
  zlib1g-dev
  file   # the Debian package step (scripts/package.sh): CPack tells binaries apart with it
)
# The real-host checks drive Ardour, and jalv on a JACK server (the LV2 parameters' values), and
# validate the LV2 description (lv2_validate runs sordi); they check the Debian package with
# lintian. Only the test command needs them.
if [[ " $* " == *" --with-host "* ]]; then
  packages+=(ardour jalv jackd2 lv2-dev sordi lilv-utils lintian)
fi
# The Windows build (scripts/windows.sh): the MinGW-w64 cross compiler, Debian's source packages
# unpacked (dpkg-dev), Wine for the checks and NSIS for the installer.
if [[ " $* " == *" --with-windows "* ]]; then
  packages+=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix dpkg-dev wine64 nsis)
fi

expected="Debian 12 (bookworm) on Linux x86_64"
explain() {   # why, then what this system needs instead
  echo "$1" >&2
  echo "This build expects $expected, with these Debian packages:" >&2
  echo "  ${packages[*]}" >&2
  echo "On another system, install their equivalents (JUCE must be 7.0.5) and build with CMake." >&2
}

system="unknown"
if [[ -r /etc/os-release ]]; then
  system=$(. /etc/os-release && echo "${ID:-unknown} ${VERSION_ID:-}")
fi
if [[ "$system" != "debian 12" ]]; then
  echo "Note: this system is \"$system\", not $expected; trying anyway." >&2
fi

if ! command -v dpkg-query > /dev/null || ! command -v apt-get > /dev/null; then
  explain "No Debian package tools (dpkg-query, apt-get) on this system."
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if (( ${#missing[@]} )); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  # sudo drops the environment by default; env hands the setting to apt-get itself.
  apt=("${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
  if ! "${apt[@]}" update -q || ! "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"; then
    explain "Could not install: ${missing[*]}"
    exit 1
  fi
fi
