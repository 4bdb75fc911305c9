#!/usr/bin/env bash
# The plug-in and the demo as a user gets them from the Debian package. Builds the package from a
# Release build folder (scripts/package.sh --built), checks it (its fields, its files, that every
# library its binaries need is a dependency, lintian), installs it and runs against the installed
# copies in /usr/lib/vst3 and /usr/lib/lv2: the real-host check in Ardour for both formats
# (tests/host/ardour/check.sh, which proves that each session ran the bundle under test), the LV2
# parameters' values in jalv (tests/host/jalv/check.sh), the LV2 description through lv2_validate,
# and the tests that load the bundles through the framework's own hosting (ctest label "host",
# through tests/host/run_host_tests.py); then starts the installed demo once under Xvfb until it
# shows the simulated amp connected. Removes the package at the end.
#
#   tests/host/package-check.sh BUILD_DIR
#
# As root (as here and in CI) the package is installed with dpkg and purged again on every way out
# (a failed check, an interrupt), so the computer is left as it was; one check at a time installs
# it. A package of this name, or any file of it, already on the computer is never touched: then,
# as for a user other than root, the package is unpacked with dpkg-deb into a throwaway root and
# the checks run against that copy. Every loaded plug-in runs isolated (tests/host/isolated.sh).
set -uo pipefail

build=${1:?usage: package-check.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
package=amby-control
vst3_path="usr/lib/vst3/Amby Control.vst3"
lv2_path="usr/lib/lv2/Amby Control.lv2"
demo_path="usr/bin/amby-control-demo"

work=$(mktemp -d "${TMPDIR:-/tmp}/amby-package.XXXXXX")
installed_here=false
cleanup() {
  local status=$?
  if $installed_here; then
    echo "== removing the package"
    if ! dpkg --purge "$package" > "$work/purge.log" 2>&1; then
      cat "$work/purge.log"
      echo "package check: FAIL: dpkg could not remove $package" >&2
      status=1
    fi
  fi
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
times=()   # what each step took, printed at the end
timed() {  # what, command...
  local what=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  times+=("$(printf '%4d s  %s' $((SECONDS - start)) "$what")")
  return $status
}

echo "== building the package from $build"
timed "the package built" bash "$root/scripts/package.sh" --built "$build" > "$work/package.log" \
  || { cat "$work/package.log"; echo "package check: FAIL: no package"; exit 1; }
deb=$(tail -n 1 "$work/package.log")
echo "   $deb ($(du -k "$deb" | cut -f1) kB)"

# --- the package as a file ---------------------------------------------------------------------
field() { dpkg-deb -f "$deb" "$1"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
for expect in "Package=$package" "Version=$version" "Architecture=amd64" "Section=sound"; do
  [[ "$(field "${expect%%=*}")" == "${expect#*=}" ]] || fail "${expect%%=*} is \"$(field "${expect%%=*}")\", not \"${expect#*=}\""
done
[[ "$(basename "$deb")" == "${package}_${version}_amd64.deb" ]] || fail "the package file is named $(basename "$deb")"

dpkg-deb -x "$deb" "$work/content"
for path in "$vst3_path/Contents/x86_64-linux/Amby Control.so" "$lv2_path/libAmby Control.so" "$lv2_path/manifest.ttl" \
            "$lv2_path/dsp.ttl" "$lv2_path/ui.ttl" "$demo_path" usr/share/applications/amby-control-demo.desktop \
            usr/share/doc/$package/copyright usr/share/doc/$package/changelog.gz usr/share/man/man1/amby-control-demo.1.gz; do
  [[ -f "$work/content/$path" ]] || fail "the package holds no /$path"
done
grep -q '^License: GPL-3.0-or-later$' "$work/content/usr/share/doc/$package/copyright" \
  || fail "the copyright file names no GPL-3.0-or-later licence"
grep -qx 'Exec=amby-control-demo' "$work/content/usr/share/applications/amby-control-demo.desktop" \
  || fail "the desktop entry does not start amby-control-demo"

# Every library a binary is linked with comes from a package the package depends on.
depends=$(field Depends | sed 's/([^)]*)//g; s/|/,/g' | tr ',' '\n' | sed 's/^ *//; s/ *$//; s/:.*//' | sort -u)
echo "   depends on: $(echo $depends)"
owner_of() {   # soname -> the installed package that holds it; /lib and /usr/lib are one folder here
  local library path owner
  library=$(/sbin/ldconfig -p | awk -v so="$1" '$1 == so && /x86-64/ { print $NF; exit }')
  [[ -n "$library" ]] || return 0
  for path in "$library" "${library#/usr}" "/usr$library"; do
    owner=$(dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1)
    [[ -z "$owner" ]] || { echo "$owner"; return 0; }
  done
}
while IFS= read -r -d '' binary; do
  file -b "$binary" | grep -q '^ELF' || continue
  while IFS= read -r soname; do
    owner=$(owner_of "$soname")
    if [[ -z "$owner" ]]; then
      fail "${binary#"$work/content"} needs $soname, which no installed package holds"
    elif ! grep -qxF "$owner" <<<"$depends"; then
      fail "${binary#"$work/content"} needs $soname from $owner, which is no dependency"
    fi
  done < <(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
done < <(find "$work/content" -type f -print0)
# Opened at run time rather than linked (packaging/CMakeLists.txt): named by hand.
for library in libx11-6 libxext6 fontconfig-config; do
  grep -qxF "$library" <<<"$depends" || fail "$library is no dependency"
done

echo "== lintian"
if command -v lintian > /dev/null; then
  status=0
  timed "lintian" lintian --fail-on error,warning "$deb" > "$work/lintian.log" 2>&1 || status=$?
  grep -v '^running with root privileges' "$work/lintian.log" | sed 's/^/   /'
  (( status == 0 )) || fail "lintian found errors or warnings"
else
  fail "lintian is missing (scripts/install-deps.sh --with-host installs it)"
fi
(( failures == 0 )) || { echo "package check: FAIL ($failures problem(s) with the package itself)"; exit 1; }

# --- installed -----------------------------------------------------------------------------------
known() {   # whether dpkg knows the package in any state but "not installed"
  local state
  state=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [[ -n "$state" && "$state" != not-installed ]]
}
prefix=""
present=""
if known; then present="dpkg: $(dpkg-query -W -f='${Version} ${db:Status-Status}' "$package")"; fi
for path in "$vst3_path" "$lv2_path" "$demo_path"; do
  [[ -e "/$path" ]] && present="${present:+$present, }/$path exists"
done
if [[ $(id -u) -ne 0 || -n "$present" ]]; then
  prefix="$work/root"
  if [[ $(id -u) -ne 0 ]]; then
    echo "== not root: unpacking the package into $prefix instead of installing it"
  else
    echo "== $package is on this computer already ($present): unpacking into $prefix, leaving it alone"
  fi
  dpkg-deb -x "$deb" "$prefix"
else
  # One check at a time installs and removes the package (/run is root's alone).
  exec 9> /run/amby-control-package-check.lock
  flock -n 9 || { echo "== waiting for another package check on this computer"; flock 9; }
  echo "== installing with dpkg"
  installed_here=true
  if ! timed "installed with dpkg" dpkg -i "$deb" > "$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "package check: FAIL: dpkg could not install the package"
    exit 1
  fi
  dpkg-query -W -f='   ${Package} ${Version} ${Status}\n' "$package"
fi

vst3="$prefix/$vst3_path" lv2="$prefix/$lv2_path" demo="$prefix/$demo_path"
timed "Ardour, VST3" bash "$here/ardour/check.sh" vst3 "$vst3" || fail "the Ardour check of the installed VST3"
timed "Ardour, LV2" bash "$here/ardour/check.sh" lv2 "$lv2" || fail "the Ardour check of the installed LV2"
timed "jalv, LV2" bash "$here/jalv/check.sh" "$lv2" || fail "the jalv check of the installed LV2"

echo "== the installed LV2 description against the LV2 schema"
# lv2_validate splits paths at spaces: from inside.
(cd "$lv2" && lv2_validate manifest.ttl dsp.ttl ui.ttl) || fail "lv2_validate refused the installed description"

echo "== the framework's own VST3 and LV2 hosting, loading the installed bundles"
status=0
timed "the hosting tests" python3 "$here/run_host_tests.py" "$build" "$vst3" "$lv2" > "$work/hosting.log" 2>&1 || status=$?
cat "$work/hosting.log"
(( status == 0 )) || fail "the hosting tests on the installed bundles"
hosting=$(sed -n 's/^ *\([0-9]*\) test cases passed against .*/\1/p' "$work/hosting.log")

echo "== the installed demo, under Xvfb until it shows the simulated amp connected"
status=0
timed "the demo" timeout 180 xvfb-run -a -s "-screen 0 1920x1080x24" "$demo" --picture "$work/demo.png" \
  > "$work/demo.log" 2>&1 || status=$?
sed 's/^/   /' "$work/demo.log"
(( status == 0 )) && [[ -s "$work/demo.png" ]] || fail "the installed demo did not come up connected (exit status $status)"

if $installed_here; then
  echo "== removing the package"
  installed_here=false
  timed "removed with dpkg" dpkg --purge "$package" > "$work/purge.log" 2>&1 \
    || { cat "$work/purge.log"; fail "dpkg could not remove the package"; }
  if known; then fail "dpkg still holds $package after removing it"; fi
  for path in "$vst3_path" "$lv2_path" "$demo_path"; do
    [[ ! -e "/$path" ]] || fail "/$path is left after removing the package"
  done
fi

echo "== times"
printf '   %s\n' "${times[@]}"
if (( failures == 0 )); then
  how="installed with dpkg and removed"
  [[ -z "$prefix" ]] || how="unpacked into a throwaway root"
  echo "package check: PASS: $(basename "$deb"), no lintian error or warning, $how; on it Ardour (VST3, LV2), jalv (LV2)," \
       "lv2_validate, ${hosting:-0} hosting test cases and the demo passed"
  exit 0
fi
echo "package check: FAIL ($failures problem(s))"
exit 1
