#!/usr/bin/env bash
# The plug-in in a real host: Ardour 7, headless, on its Dummy audio backend.
#
#   tests/host/ardour/check.sh vst3 "build/.../Amby Control.vst3"
#
# 1. Ardour's own VST3 scanner loads the bundle; the class must be "Amby Control" by Dorn Audio.
# 2. A new session: a stereo track, the plug-in inserted, every parameter listed by name and
#    compared with the 36 the plug-in must have, some set and some automated, the transport rolled
#    and the level after the plug-in measured, the session saved.
# 3. The session reloaded in a fresh process: every value restored, and the plug-in's saved state
#    decoded and checked before and after.
#
# Ardour runs with a private configuration and cache (the user's own Ardour set-up is never read or
# written), and through tests/host/isolated.sh: without MIDI devices and in a network namespace of
# its own, so the plug-in neither reaches a real amplifier nor takes the claim a plug-in in a running
# DAW holds, and with every other copy of the plug-in in the system's VST3 and LV2 folders hidden.
set -uo pipefail

format=${1:?usage: check.sh vst3|lv2 BUNDLE}
bundle=${2:?usage: check.sh vst3|lv2 BUNDLE}
here=$(cd "$(dirname "$0")" && pwd)
step_timeout=${AMBY_HOST_STEP_TIMEOUT:-240}

lua=/usr/bin/ardour7-lua
scanner=/usr/lib/ardour7/ardour-vst3-scanner
for tool in "$lua" "$scanner"; do
  [[ -x "$tool" ]] || { echo "host check: $tool is missing (Debian package ardour)" >&2; exit 2; }
done
[[ -d "$bundle" ]] || { echo "host check: no bundle at $bundle" >&2; exit 2; }
bundle=$(readlink -f "$bundle")

work=$(mktemp -d "${TMPDIR:-/tmp}/amby-host.XXXXXX")
[[ -n "${AMBY_HOST_KEEP:-}" ]] || trap 'rm -rf "$work"' EXIT
# A home of its own: Ardour also searches ~/.vst3 (and LV2 hosts ~/.lv2), where scripts/run.sh
# installs the plug-in; a copy there has the same class and could be loaded instead of the bundle
# under test. Which binary each session really loaded is checked below all the same.
export HOME=$work/home
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$work/plugins"
# AMBY_HOST_DECOY=1 puts a copy of the bundle into that home's standard folder, as an installed
# copy would be: the check must then still prove that the bundle under test was loaded, or fail.
if [[ -n "${AMBY_HOST_DECOY:-}" ]]; then
  mkdir -p "$HOME/.$format"
  cp -r "$bundle" "$HOME/.$format/"
fi
isolated() {
  local status=0
  sh "$here/../isolated.sh" "$@" || status=$?
  if (( status == 77 )); then
    echo "host check: this computer allows no mount namespace, so the plug-in cannot be kept away from" >&2
    echo "            a real amplifier and the claim of a running DAW; not running it" >&2
    exit 1
  fi
  return $status
}

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The parameters every host must see, by name, in this order (Ardour adds none for VST3 but the
# framework's bypass).
expected=("Preset" "Amp Model" "Cabinet" "Guitar Volume" "Audio Volume" "Gain" "Master" "Bass" "Mid"
          "Treble" "Comp On" "Comp Sustain" "Comp Level" "Gate On" "Gate Threshold" "Gate Decay"
          "Effect On" "Effect Type" "Effect Mix" "Effect Speed" "Effect Depth" "Effect Pre Delay"
          "Effect Feedback" "Echo On" "Echo Type" "Echo Mix" "Echo Time" "Echo Feedback" "Echo Bass"
          "Echo Treble" "Reverb On" "Reverb Type" "Reverb Mix" "Reverb Decay" "Reverb Pre Delay" "Reverb Tone")

case "$format" in
  vst3)
    # Ardour also searches the system's VST3 folders; isolated.sh covers any other copy there.
    export AMBY_VST3_BUNDLE=$bundle
    ln -s "$bundle" "$work/plugins/$(basename "$bundle")"
    echo "== scan: $bundle"
    LD_LIBRARY_PATH=/usr/lib/ardour7 isolated timeout -k 5 "$step_timeout" "$scanner" -f -v \
      "$work/plugins/$(basename "$bundle")" > "$work/scan.log" 2>&1
    grep -E '^\[' "$work/scan.log" | sed 's/^/   /'
    info=$(grep -ho '<VST3Info [^>]*>' "$XDG_CACHE_HOME"/ardour7/vst/*.v3i 2>/dev/null | head -n 1)
    field() { sed -n "s/.* $1=\"\\([^\"]*\\)\".*/\\1/p" <<<"$info"; }
    if [[ -z "$info" ]] || grep -q '^\[ERROR\]' "$work/scan.log"; then
      fail "Ardour's scanner could not load the bundle"
    else
      echo "   name \"$(field name)\", vendor \"$(field vendor)\", category \"$(field category)\", version $(field version)"
      [[ "$(field name)" == "Amby Control" ]] || fail "scanned as \"$(field name)\", not \"Amby Control\""
      [[ "$(field vendor)" == "Dorn Audio" ]] || fail "vendor \"$(field vendor)\", not \"Dorn Audio\""
      id=$(field uid)
    fi
    ;;
  lv2)
    # Ardour finds LV2 bundles through LV2_PATH when it starts; the folder holds only this one.
    ln -s "$bundle" "$work/plugins/$(basename "$bundle")"
    export LV2_PATH=$work/plugins
    id=$(sed -n 's/^<\(https\?:[^>]*\)>$/\1/p' "$bundle/manifest.ttl" | head -n 1)
    echo "== bundle: $bundle"
    echo "   URI <$id>"
    [[ "$id" == "https://dorn-audio.example/amby-control" ]] || fail "the bundle's URI is <$id>"
    ;;
  *) echo "host check: unknown format $format" >&2; exit 2 ;;
esac
(( failures == 0 )) || { echo "host check ($format): FAIL"; exit 1; }

run_session() {   # mode, extra arguments...
  local mode=$1; shift
  isolated timeout -k 10 "$step_timeout" "$lua" "$here/session.lua" mode="$mode" dir="$work/session" name=check \
    format="$format" id="$id" pluginpath="$work/plugins" values="$work/values.tsv" roll=2 "$@" \
    < /dev/null > "$work/$mode.log" 2>&1
  local status=$?
  grep '^@@ ' "$work/$mode.log" | sed 's/^@@ /   /'
  if (( status != 0 )) || ! grep -q "^@@ DONE $mode" "$work/$mode.log"; then
    grep -E '^(Error|\[ERROR\]|\[FATAL\])' "$work/$mode.log" | head -n 5 | sed 's/^/   /'
    fail "the $mode session did not pass (exit status $status)"
  fi
  # The binary the session ran is the bundle's under test, not a copy from a standard folder.
  local binary loaded=0
  while IFS= read -r binary; do
    loaded=$((loaded + 1))
    [[ "$binary" == "$bundle/"* ]] || fail "the $mode session loaded $binary, not the bundle under test"
  done < <(sed -n 's/^@@ binary\t//p' "$work/$mode.log")
  (( loaded > 0 )) || fail "the $mode session named no plug-in binary it loaded"
}

echo "== session: insert, list, set, automate, roll, save"
run_session create "expect_name=Amby Control" "expect_maker=Dorn Audio" "set=Gain@0.8" "set=Cabinet@0.5" "set=Comp On@1" "automate=Master@0.25" "automate=Reverb Type@1"

# The first list is the one Ardour showed right after inserting the plug-in.
listed=$(awk '/^@@ initial:/ { on = 1; next } on && /^@@ param / { print; next } on { exit }' "$work/create.log" \
         | cut -f2)
before=$failures
for name in "${expected[@]}"; do
  grep -qxF "$name" <<<"$listed" || fail "parameter \"$name\" is not listed"
done
(( failures == before )) && echo "   all ${#expected[@]} parameters listed by name ($(grep -c . <<<"$listed") with the host's own)"

state_of() {   # session file -> the plug-in's saved state, decoded and checked, as text
  python3 "$here/state_of.py" "$format" "$1" "$id"
}

if (( failures == 0 )); then
  echo "== saved state"
  state_of "$work/session/check.ardour" > "$work/state1.txt" || fail "the saved state does not decode"
  head -n 1 "$work/state1.txt" | sed 's/^/   /'
  # What was set and automated above reached the plug-in, in its own units.
  for expect in "gain 0.8" "cabinet 8" "compOn 1" "master 0.25" "reverbType 3"; do
    read -r key want <<<"$expect"
    have=$(sed -n "s/^param $key //p" "$work/state1.txt")
    if [[ -n "$have" ]] && python3 -c "import sys; sys.exit(abs(float('$have') - float('$want')) > 1e-4)"; then
      echo "   $key = $have"
    else
      fail "the saved state holds $key = ${have:-nothing}, not $want"
    fi
  done

  echo "== reload in a fresh process"
  run_session reload
  if [[ -f "$work/session/reloaded.ardour" ]]; then
    state_of "$work/session/reloaded.ardour" > "$work/state2.txt" || fail "the state saved after reloading does not decode"
    if diff <(grep '^param ' "$work/state1.txt") <(grep '^param ' "$work/state2.txt") > "$work/state.diff"; then
      echo "   the plug-in's state after reloading holds the same 36 values"
    else
      fail "the plug-in's state changed across the reload:"; sed 's/^/     /' "$work/state.diff" | head -n 20
    fi
  fi
fi

if (( failures == 0 )); then
  echo "host check ($format): PASS"
  exit 0
fi
echo "host check ($format): FAIL ($failures problem(s))"
exit 1
