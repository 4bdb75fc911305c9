#!/usr/bin/env bash
# The Windows checks, under Wine on a virtual display (Xvfb), with Wine's prefix in the build folder
# (never in the user's home): the core and plug-in tests as Windows programs (protocol, link
# against the simulated amp, sync, files), the hosting checks against the Windows bundle through
# the framework's VST3 hosting, and the demo, which must come up showing its editor connected to
# the simulated amp (its picture is kept as BUILD/demo-connected.png). The GUI tests run on Linux
# only. A test that fails or is skipped fails the checks; the summary line goes to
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
# No .NET or browser engine to offer to install, and no debugger that waits when a program crashes.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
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

# The one kind of skip allowed here: the independent decoder of written preset and backup files
# is a Python program, which the Windows test programs cannot start under Wine (python3 is not
# one of Wine's programs). The same files are checked by it in the Linux stages; every other check
# of those tests runs here.
allowed_skips=(
  ArchiveFiles.IndependentDecoderAcceptsWrittenFiles
  ArchiveFiles.IndependentDecoderRejectsDamagedFiles
  Operations.SavedPresetFileOpensToTheSameSound
  BackupRestore.RoundTripBringsBackPresetsNamesAndSelection
)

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
  skipped=$(sed -n 's/^\[  SKIPPED \] \([A-Za-z0-9_.]*\)$/\1/p' "$log" | sort -u)
  unexpected=$(grep -vxF -f <(printf '%s\n' "${allowed_skips[@]}") <<<"$skipped" || true)
  skipped=$(grep -c . <<<"$skipped" || true)
  if (( status != 0 || passed == 0 )) || [[ -n "$unexpected" ]]; then
    tail -n 60 "$log"
    grep -E '^\[  (FAILED|SKIPPED) \]' "$log" || true
    echo "$name: FAILED (exit status $status, $passed passed, $skipped skipped; the whole output: $log)"
    results+=("$name FAILED")
    failed=1
  else
    echo "$name: $passed passed, $skipped skipped (the Python decoder's part)"
    results+=("$name $passed passed, $skipped skipped")
    passed_total=$((passed_total + passed))
  fi
}

run_tests core "$product/tests/core_tests.exe"
run_tests library "$product/tests/library_tests.exe"
run_tests plugin "$product/tests/plugin_tests.exe"
AMBY_VST3_BUNDLE=$(winpath "$artefacts/VST3/Amby Control.vst3/Contents/x86_64-win/Amby Control.vst3") \
  run_tests host "$product/tests/plugin_host_tests_artefacts/Release/plugin_host_tests.exe"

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

line="$passed_total passed under Wine: $(IFS=';'; echo "${results[*]}" | sed 's/;/, /g')"
echo "$line" > "$build/checks-summary.txt"
echo "Windows checks: $line"
exit $failed
