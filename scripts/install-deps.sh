#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the scripts use. Idempotent: only what is
# missing is installed, so a second run does nothing and asks no mirror.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git python3
  juce-modules-source
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev lld
  xvfb xauth fontconfig-config fonts-dejavu-core
  zlib1g-dev
)
# The real-host check drives Ardour and validates the LV2 description (lv2_validate runs sordi);
# only the test command needs them.
if [[ "${1:-}" == "--with-host" ]]; then
  packages+=(ardour lv2-dev sordi lilv-utils)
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
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
