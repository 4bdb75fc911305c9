#!/usr/bin/env bash
# Loads the built VST3 in Ardour 7 headless: scanned as "Amby Control", the parameters listed, a
# level and a choice set and automated, audio processed, the session saved and reloaded with every
# value restored and the chunk holding the accent hue.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/release}
bundle="$root/$build/AmbyControl_artefacts/Release/VST3/Amby Control.vst3"
[[ -d "$bundle" ]] || bundle=$(find "$root/$build/AmbyControl_artefacts" -maxdepth 3 -name "Amby Control.vst3" -type d | head -n 1)
tool="$root/../shared/tools/ardour-host/host-check"
[[ -x "$tool" || -f "$tool" ]] || { echo "host-check tool not found at $tool" >&2; exit 1; }

log=$(mktemp)
trap 'rm -f "$log"' EXIT
bash "$tool" \
  --set "Gain=0.8" --set "Cabinet=0.5" \
  --automate "Master=0.25" --automate "Reverb Type=1" \
  --expect-signal --expect-chunk accentHue --expect-chunk stateVersion \
  "$bundle" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}

# Every one of the 36 parameters must be listed with its name.
missing=0
for name in "Preset" "Amp Model" "Cabinet" "Guitar Volume" "Audio Volume" "Gain" "Master" "Bass" "Mid" \
            "Treble" "Comp On" "Comp Sustain" "Comp Level" "Gate On" "Gate Threshold" "Gate Decay" \
            "Effect On" "Effect Type" "Effect Mix" "Effect Speed" "Effect Depth" "Effect Pre Delay" \
            "Effect Feedback" "Echo On" "Echo Type" "Echo Mix" "Echo Time" "Echo Feedback" "Echo Bass" \
            "Echo Treble" "Reverb On" "Reverb Type" "Reverb Mix" "Reverb Decay" "Reverb Pre Delay" "Reverb Tone"; do
  grep -qF "$name" "$log" || { echo "host-check: parameter \"$name\" not listed" >&2; missing=1; }
done
grep -qF "Amby Control" "$log" || { echo "host-check: not scanned as \"Amby Control\"" >&2; missing=1; }
exit $(( status != 0 || missing != 0 ))
