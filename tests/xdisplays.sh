#!/usr/bin/env bash
# Runs a command with a pool of virtual X displays (Xvfb), so that GUI tests, which each need a
# display and a pointer of their own, can run side by side instead of one at a time.
#
#   tests/xdisplays.sh COUNT SPEC_FILE COMMAND [ARGUMENT...]
#
# Starts COUNT Xvfb servers (1920 × 1080, 24 bits, no TCP, each accepting only clients that hold
# the pool's own cookie), writes SPEC_FILE, a ctest resource specification that offers them as the
# resource "displays" (each display one slot; a GUI test asks for "displays:1" and finds its
# display's number in CTEST_RESOURCE_GROUP_0_DISPLAYS), and runs the command with DISPLAY set to
# the first of them (for anything else that needs a display) and XAUTHORITY to the pool's cookie
# file. The servers are stopped when the command ends, however it ends; its exit status is the
# command's.
set -euo pipefail

[[ $# -ge 3 ]] || { echo "usage: $0 COUNT SPEC_FILE COMMAND [ARGUMENT...]" >&2; exit 2; }
count=$1 spec=$2
shift 2
(( count >= 1 )) || { echo "xdisplays.sh: COUNT must be at least 1" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/amby-xdisplays.XXXXXX")
pids=()
stop_servers() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap stop_servers EXIT

export XAUTHORITY="$work/Xauthority"
: > "$XAUTHORITY"
cookie=$(mcookie)
displays=()
number=90
while (( ${#displays[@]} < count )); do
  (( number < 1000 )) || { echo "xdisplays.sh: no free display number" >&2; exit 1; }
  if [[ -e "/tmp/.X$number-lock" || -e "/tmp/.X11-unix/X$number" ]]; then
    number=$((number + 1)); continue
  fi
  xauth -q -f "$XAUTHORITY" add ":$number" MIT-MAGIC-COOKIE-1 "$cookie"
  ready="$work/ready-$number"
  # -displayfd: the server writes its number there once it accepts clients.
  Xvfb ":$number" -screen 0 1920x1080x24 -nolisten tcp -auth "$XAUTHORITY" -displayfd 3 \
    3> "$ready" > "$work/Xvfb-$number.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    [[ -s "$ready" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  if [[ -s "$ready" ]]; then
    pids+=("$pid")
    displays+=("$number")
  else
    # Taken meanwhile by another server, or this one would not start: the next number.
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  number=$((number + 1))
done

{
  printf '{ "version": { "major": 1, "minor": 0 },\n  "local": [ { "displays": [\n'
  for i in "${!displays[@]}"; do
    printf '    { "id": "%s", "slots": 1 }%s\n' "${displays[$i]}" "$([[ $i -lt $((count - 1)) ]] && echo ,)"
  done
  printf '  ] } ]\n}\n'
} > "$spec"

export DISPLAY=":${displays[0]}"
status=0
"$@" || status=$?
exit $status
