#!/usr/bin/env bash
# The Windows checks, under Wine on a virtual display (Xvfb), with Wine's prefix in the build folder
# (never in the user's home): the core and plug-in tests as Windows programs (protocol, link
# against the simulated amp, sync, files), the installer (a silent install over an older version,
# every file and the uninstall entry checked, a silent uninstall that leaves nothing), the hosting
# checks through the framework's VST3 hosting against the bundle the installer put into
# Common Files\VST3, and the demo, which must come up showing its editor connected to
# the simulated amp (its picture is kept as BUILD/demo-connected.png). The GUI tests run on Linux
# only. A test that fails, or is skipped but for the one reason allowed below, fails the checks, and
# so does a file Wine writes into the user's home folder; the summary line goes to
# BUILD/checks-summary.txt.
#
# Wine's prefix is the build's own, so the plug-in's claim (a kernel object of that prefix's) is
# not the computer's, and an empty ALSA configuration keeps Wine from listing any MIDI device:
# nothing here reaches a real amplifier.
#
# usage: scripts/windows-checks.sh BUILD   (the folder that scripts/windows.sh --tests built)
set -euo pipefail

if [[ "${1:-}" != "--inside" ]]; then
  [[ $# -eq 1 && -d "$1/product" ]] || { echo "usage: $0 BUILD (a folder built by scripts/windows.sh --tests)" >&2; exit 2; }
  build=$(cd "$1" && pwd)
  exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" --inside "$build"
fi

build=$2
root=$(cd "$(dirname "$0")/.." && pwd)
product=$build/product
artefacts=$product/AmbyControl_artefacts/Release
wine=/usr/lib/wine/wine64               # Debian's wine64 (no "wine" on the path)
[[ -x $wine ]] || wine=$(command -v wine64 || command -v wine)
wineserver=$(dirname "$wine")/wineserver
[[ -x $wineserver ]] || wineserver=$(command -v wineserver)

export WINEPREFIX=$build/wine WINEDEBUG=-all WINEARCH=win64
# No .NET or browser engine to offer to install, no debugger that waits when a program crashes, and
# no menu builder (it writes the desktop's menus and file associations).
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d"
# Wine and what it loads (the sound server's client) keep their files under the home folder: here
# a home of the build's own, so that nothing of the user's is written.
real_home=${HOME:-}
export HOME=$build/home XDG_CONFIG_HOME=$build/home/.config XDG_DATA_HOME=$build/home/.local/share \
  XDG_CACHE_HOME=$build/home/.cache
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
home_marker=$build/home/.checks-started
: > "$home_marker"
export ALSA_CONFIG_PATH=$build/alsa-empty.conf
: > "$ALSA_CONFIG_PATH"

if [[ ! -d "$WINEPREFIX/drive_c" ]]; then
  echo "Making Wine's prefix in $WINEPREFIX"
  "$wine" wineboot --init > "$build/wineboot.log" 2>&1 || { cat "$build/wineboot.log"; exit 1; }
fi
trap '"$wineserver" -k 2>/dev/null || true' EXIT   # Wine's programs end before the display does
winpath() { "$wine" winepath -w "$1" 2>/dev/null; }

# The tests find the source folder through the environment, as under ctest.
AMBY_SOURCE_DIR=$(winpath "$root")
export AMBY_SOURCE_DIR

# The one kind of skip allowed here, each only with its reason: the independent decoder of written
# preset and backup files is a Python program, which the Windows test programs cannot start under
# Wine (python3 is not one of Wine's programs). The same files are checked by it in the Linux
# stages; every other check of those tests runs here. A skip of another test, or of one of these
# for another reason, fails the checks.
allowed_skips=(
  "ArchiveFiles.IndependentDecoderAcceptsWrittenFiles	python3 not found"
  "ArchiveFiles.IndependentDecoderRejectsDamagedFiles	python3 not found"
  "Operations.SavedPresetFileOpensToTheSameSound	python3 not found"
  "BackupRestore.RoundTripBringsBackPresetsNamesAndSelection	python3 not found"
)

# "name<tab>reason" of every skipped test of a log: the reason is the first line gtest prints
# after "Skipped".
skips_of() {
  awk '/^\[ RUN      \] / { name = $4; reason = ""; next }
       /: Skipped$/ { getline reason; next }
       /^\[  SKIPPED \] [A-Za-z0-9_.]+ \(/ { print name "\t" reason }' "$1" | sort -u
}
accepted_skip() {   # "name<tab>reason": whether it is one of the allowed skips with its reason
  local s
  for s in "${allowed_skips[@]}"; do
    [[ "$1" == "${s%%$'\t'*}"$'\t'"${s#*$'\t'}"* ]] && return 0
  done
  return 1
}

results=()
failed=0
passed_total=0
run_tests() {   # name, program, arguments...: a test program under Wine; its result in the summary
  local name=$1 exe=$2; shift 2
  local log=$build/$name.log status=0
  echo "==== $name: $(basename "$exe") under Wine ===="
  timeout 900 "$wine" "$exe" "$@" > "$log" 2>&1 || status=$?
  sed -i 's/\r$//' "$log"   # a Windows program's line ends
  local passed skipped unexpected
  passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\.$/\1/p' "$log" | tail -n 1)
  passed=${passed:-0}
  skipped=0 unexpected=""
  while IFS= read -r skip; do
    [[ -n "$skip" ]] || continue
    skipped=$((skipped + 1))
    accepted_skip "$skip" || unexpected+="  skipped: ${skip/$'\t'/ (}"$')\n'
  done < <(skips_of "$log")
  if (( status != 0 || passed == 0 )) || [[ -n "$unexpected" ]]; then
    tail -n 60 "$log"
    grep -E '^\[  (FAILED|SKIPPED) \]' "$log" || true
    [[ -z "$unexpected" ]] || printf 'Skips not allowed here:\n%s' "$unexpected"
    echo "$name: FAILED (exit status $status, $passed passed, $skipped skipped; the whole output: $log)"
    results+=("$name FAILED")
    failed=1
  else
    echo "$name: $passed passed, $skipped skipped (the Python decoder's part, python3 not found under Wine)"
    results+=("$name $passed passed, $skipped skipped")
    passed_total=$((passed_total + passed))
  fi
}

run_tests core "$product/tests/core_tests.exe"
run_tests library "$product/tests/library_tests.exe"
run_tests plugin "$product/tests/plugin_tests.exe"

# ---------------------------------------------------------------------------------------------
# The installer: an older version installed first and this one over it, silently; every file where
# it belongs and the uninstall entry in the registry; the hosting checks on the installed bundle;
# then a silent uninstall that leaves nothing behind.
echo "==== installer: silent install over an older version, the hosting checks on it, silent uninstall ===="
version=$(sed -n 's/^project(AmbyControl VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' "$root/CMakeLists.txt")
installer=$build/Amby-Control-$version-windows-x64-setup.exe
older=$build/installer-older-setup.exe
drive=$WINEPREFIX/drive_c
bundle_dir="$drive/Program Files/Common Files/VST3/Amby Control.vst3"
app_dir="$drive/Program Files/Amby Control"
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Amby Control Demo.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\AmbyControl'
problems=()
registry() { "$wine" reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v name="$1" '$1 == name { $1 = ""; $2 = ""; sub(/^ +/, ""); print }'; }
untilQuiet() { "$@" || return $?; "$wineserver" -w; }   # a program, then every process it started

[[ -s "$installer" ]] || problems+=("no installer at $installer (scripts/windows.sh makes it)")
if (( ${#problems[@]} == 0 )); then
  (cd "$root" && makensis -V1 -NOCD -DVERSION=0.0.1 -DPRODUCT="$artefacts" -DFILES="$build/installer-files.nsh" \
     -DOUTFILE="$older" packaging/windows/installer.nsi > "$build/installer-older.log" 2>&1) \
    || problems+=("the older installer could not be made (see $build/installer-older.log)")
  untilQuiet "$wine" "$older" /S || problems+=("the older installer failed")
  [[ "$(registry DisplayVersion)" == 0.0.1 ]] || problems+=("the older installer wrote no uninstall entry")
  untilQuiet "$wine" "$installer" /S || problems+=("the installer failed")

  # Every file where it belongs, the same as built.
  while IFS= read -r f; do
    cmp -s "$artefacts/VST3/Amby Control.vst3/$f" "$bundle_dir/$f" || problems+=("not installed: VST3/Amby Control.vst3/$f")
  done < <(cd "$artefacts/VST3/Amby Control.vst3" && find . -type f | sed 's|^\./||')
  cmp -s "$artefacts/Demo/Amby Control Demo.exe" "$app_dir/Amby Control Demo.exe" || problems+=("demo not installed")
  for f in "$app_dir/Uninstall.exe" "$app_dir/LICENSE.txt" "$shortcut"; do
    [[ -s "$f" ]] || problems+=("not installed: ${f#"$drive/"}")
  done
  for v in "DisplayName=Amby Control" "Publisher=Dorn Audio" "DisplayVersion=$version" \
           "UninstallString=\"C:\\Program Files\\Amby Control\\Uninstall.exe\""; do
    [[ "$(registry "${v%%=*}")" == "${v#*=}" ]] || problems+=("uninstall entry: ${v%%=*} is '$(registry "${v%%=*}")', not '${v#*=}'")
  done
  (( $(registry EstimatedSize) > 0 )) 2>/dev/null || problems+=("uninstall entry: no size")
  # Version information in the plug-in and the demo (UTF-16 strings of their version resource).
  for f in "$bundle_dir/Contents/x86_64-win/Amby Control.vst3" "$app_dir/Amby Control Demo.exe"; do
    for text in "Dorn Audio" "Amby Control" "$version"; do
      strings -e l "$f" | grep -qxF "$text" || problems+=("no version information '$text' in ${f##*/}")
    done
  done
fi

AMBY_VST3_BUNDLE='C:\Program Files\Common Files\VST3\Amby Control.vst3\Contents\x86_64-win\Amby Control.vst3' \
  run_tests host "$product/tests/plugin_host_tests_artefacts/Release/plugin_host_tests.exe"

if [[ -x "$app_dir/Uninstall.exe" || -s "$app_dir/Uninstall.exe" ]]; then
  untilQuiet "$wine" 'C:\Program Files\Amby Control\Uninstall.exe' /S || problems+=("the uninstaller failed")
fi
for f in "$bundle_dir" "$app_dir" "$shortcut"; do
  [[ ! -e "$f" ]] || problems+=("left behind by the uninstaller: ${f#"$drive/"}")
done
"$wine" reg query "$key" > /dev/null 2>&1 && problems+=("left behind by the uninstaller: its registry entry")

if (( ${#problems[@]} )); then
  printf '  %s\n' "${problems[@]}"
  echo "installer: FAILED"
  results+=("installer FAILED")
  failed=1
else
  echo "installer: installed over 0.0.1, checked, uninstalled without a trace"
  results+=("installer checked")
fi

echo "==== demo: Amby Control Demo.exe under Wine, until it shows the simulated amp connected ===="
picture=$build/demo-connected.png
rm -f "$picture"
status=0
timeout 180 "$wine" "$artefacts/Demo/Amby Control Demo.exe" --picture "$(winpath "$picture")" > "$build/demo.log" 2>&1 || status=$?
if (( status != 0 )) || [[ ! -s "$picture" ]]; then
  cat "$build/demo.log"
  echo "demo: FAILED (exit status $status; it did not show the simulated amp connected)"
  results+=("demo FAILED")
  failed=1
else
  echo "demo: connected, picture in $picture"
  results+=("demo connected (picture: $picture)")
fi

# Wine had a home of its own: nothing of its may have reached the user's.
if [[ -n "$real_home" && "$real_home" != "$HOME" ]]; then
  written=$(find "$real_home/.config/menus" "$real_home/.local/share/applications" "$real_home/.config/pulse" \
                 "$real_home/.wine" -newer "$home_marker" 2>/dev/null | head -n 20 || true)
  if [[ -n "$written" ]]; then
    printf 'Wine wrote into the home folder %s:\n%s\n' "$real_home" "$written"
    results+=("home folder written")
    failed=1
  fi
fi

line="$passed_total passed under Wine: $(IFS=';'; echo "${results[*]}" | sed 's/;/, /g')"
echo "$line" > "$build/checks-summary.txt"
echo "Windows checks: $line"
exit $failed
