#!/usr/bin/env bash
# One jalv session, run inside tests/host/isolated.sh: a JACK server on its Dummy driver, then
# jalv's GTK host with its own generic controls (not the plug-in's editor) on a virtual display,
# printing every message between the plug-in and those controls, until the plug-in has sent a value
# for each of its parameters (and a second more, for any later one) or 30 seconds have passed.
#
#   tests/host/jalv/session.sh COUNT DUMP BINARIES [JALV OPTION...]
#
# COUNT: how many parameters the plug-in has; DUMP: where jalv's output goes; BINARIES: the plug-in
# binaries jalv has mapped (from /proc), one a line, for the caller to check. LV2_PATH names the
# folder with the bundle under test. Exit status 0 once jalv ran and was stopped; the caller judges
# what it heard.
set -uo pipefail

if [[ "${1:-}" == "--under-x" ]]; then
  shift
  count=$1 dump=$2 binaries=$3
  shift 3
  stdbuf -oL jalv.gtk3 --generic-ui --dump --jack-name amby-check --exact-jack-name "$@" \
    https://dorn-audio.example/amby-control > "$dump" 2>&1 &
  jalv=$!
  heard() { grep -A3 '^## Plugin => UI' "$dump" | grep -o 'patch:property <[^>]*>' | sort -u | wc -l; }
  deadline=$((SECONDS + 30))
  while kill -0 "$jalv" 2> /dev/null && (( $(heard) < count && SECONDS < deadline )); do
    sleep 0.2
  done
  kill -0 "$jalv" 2> /dev/null && sleep 1
  # Every file inside an LV2 bundle that jalv has mapped, by the path the kernel gives.
  { grep -o '/.*\.lv2/.*' "/proc/$jalv/maps" 2> /dev/null || true; } | sort -u > "$binaries"
  if ! kill -0 "$jalv" 2> /dev/null; then
    wait "$jalv"
    echo "jalv session: jalv ended by itself (exit status $?)" >&2
    exit 1
  fi
  kill -TERM "$jalv"
  wait "$jalv"
  exit 0
fi

count=${1:?usage: session.sh COUNT DUMP BINARIES [JALV OPTION...]}
# JACK keeps its server's sockets and shared memory in /dev/shm: a private one, in this mount
# namespace, so that this server neither sees nor leaves anything behind for another.
mount -t tmpfs -o mode=1777 tmpfs /dev/shm || { echo "jalv session: no private /dev/shm" >&2; exit 1; }
export JACK_DEFAULT_SERVER=amby-check JACK_NO_AUDIO_RESERVATION=1
jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 > "$TMPDIR/jackd.log" 2>&1 &
jackd=$!
status=0
if jack_wait --wait --timeout 20 > /dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" --under-x "$@" || status=$?
else
  cat "$TMPDIR/jackd.log" >&2
  echo "jalv session: the JACK server did not start" >&2
  status=1
fi
kill -TERM "$jackd" 2> /dev/null
wait "$jackd" 2> /dev/null
exit $status
