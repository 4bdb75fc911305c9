#!/usr/bin/env bash
# The LV2 plug-in's values in a real host: jalv (its GTK host, generic controls) on a JACK server
# with the Dummy driver, on a virtual display.
#
#   tests/host/jalv/check.sh "build/.../Amby Control.lv2"
#
# An LV2 host learns the values of this plug-in's parameters (LV2 properties) only from the
# plug-in's patch:Set messages; the framework's wrapper sends one only for a parameter it hears of,
# and answers no patch:Get. So the plug-in tells every value once it is made and after each restore.
# jalv prints every message from the plug-in (--dump), and this check compares them with what the
# plug-in holds:
#
# 1. insert: a fresh instance; the host must hear every parameter, each with its default;
# 2. reload: a fresh process that restores a saved state (other values for two parameters in three,
#    the defaults for the rest: a restore changes none of those, so only the plug-in's telling
#    brings them to the host); the host must hear every parameter with the saved value.
#
# jalv restores a state only when it starts, before the plug-in's first run, when the values told
# after construction are not sent yet: what it sends then are the restored ones. A restore while
# the plug-in runs (a preset loaded later) is tested on the processor (tests/plugin/Lv2ValuesTest.cpp).
#
# Ardour 7 keeps such values to itself (its property controls and Lua show 0 whatever it heard):
# tests/host/ardour/check.sh checks the rest there. jalv runs with a home of its own, and through
# tests/host/isolated.sh (no MIDI device, a network namespace of its own, other installed copies of
# the plug-in hidden), so the plug-in neither reaches a real amplifier nor takes the claim a
# plug-in in a running DAW holds. Each session proves which plug-in binary it loaded.
set -uo pipefail

bundle=${1:?usage: check.sh BUNDLE}
here=$(cd "$(dirname "$0")" && pwd)
for tool in jackd jack_wait jalv.gtk3 xvfb-run stdbuf; do
  command -v "$tool" > /dev/null \
    || { echo "jalv check: $tool is missing (Debian packages jalv, jackd2, xvfb)" >&2; exit 2; }
done
[[ -f "$bundle/dsp.ttl" ]] || { echo "jalv check: no LV2 bundle at $bundle" >&2; exit 2; }
bundle=$(readlink -f "$bundle")

work=$(mktemp -d "${TMPDIR:-/tmp}/amby-jalv.XXXXXX")
[[ -n "${AMBY_HOST_KEEP:-}" ]] || trap 'rm -rf "$work"' EXIT
export HOME=$work/home
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$work/plugins"
# jalv finds LV2 bundles only through LV2_PATH, which holds this one; isolated.sh hides any other
# copy in the system's folders.
ln -s "$bundle" "$work/plugins/$(basename "$bundle")"
export LV2_PATH=$work/plugins AMBY_LV2_BUNDLE=$bundle

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

python3 "$here/values.py" defaults "$bundle/dsp.ttl" > "$work/defaults.tsv" || { echo "jalv check: FAIL"; exit 1; }
count=$(grep -c . "$work/defaults.tsv")
echo "== bundle: $bundle ($count parameters)"

run_session() {   # name, expected values, jalv options...
  local name=$1 expected=$2 status=0
  shift 2
  sh "$here/../isolated.sh" bash "$here/session.sh" "$count" "$work/$name.log" "$work/$name.binaries" "$@" \
    < /dev/null > "$work/$name.session.log" 2>&1 || status=$?
  if (( status == 77 )); then
    echo "jalv check: this computer allows no mount namespace, so the plug-in cannot be kept away from" >&2
    echo "            a real amplifier and the claim of a running DAW; not running it" >&2
    exit 1
  fi
  if (( status != 0 )); then
    sed 's/^/   /' "$work/$name.session.log" | tail -n 20
    tail -n 20 "$work/$name.log" 2> /dev/null | sed 's/^/   jalv: /'
    fail "the $name session did not run (exit status $status)"
    return
  fi
  # The binary the session ran is the bundle's under test, not a copy from a standard folder.
  local binary loaded=0
  while IFS= read -r binary; do
    loaded=$((loaded + 1))
    [[ "$binary" == "$bundle/"* ]] || fail "the $name session loaded $binary, not the bundle under test"
  done < "$work/$name.binaries"
  (( loaded > 0 )) || fail "the $name session mapped no plug-in binary"
  python3 "$here/values.py" heard "$work/$name.log" "$expected" || fail "the $name session: values not heard"
}

echo "== insert: a fresh instance"
run_session insert "$work/defaults.tsv"

echo "== reload: a saved state restored in a fresh process"
python3 "$here/values.py" state "$bundle/dsp.ttl" "$work/state" > "$work/state.tsv" \
  || fail "no state to restore"
echo "   $(awk -F'\t' 'NR == FNR { d[$1] = $3; next } $3 != d[$1]' "$work/defaults.tsv" "$work/state.tsv" | grep -c .)" \
     "of $count values saved other than the defaults"
run_session reload "$work/state.tsv" --load "$work/state"

if (( failures == 0 )); then
  echo "jalv check (lv2): PASS"
  exit 0
fi
echo "jalv check (lv2): FAIL ($failures problem(s))"
exit 1
