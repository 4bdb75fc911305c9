#!/usr/bin/env bash
# Runs every built libFuzzer target for a while from its starting corpus. Fails on the first crash,
# on any single input that takes longer than AMBY_FUZZ_UNIT_SECONDS (a hang is a finding too), on a
# framework assertion (the fuzzers abort on one while an input runs, fuzz/FuzzSupport.h; one on
# another thread between inputs is printed, and fails the run here), and when it finds no fuzzer
# to run. Assertions after the run's last line ("Done N runs") are the framework's leak detectors
# at exit, on what the fuzzers keep for the whole run on purpose.
# Each run starts from the same random state (AMBY_FUZZ_RANDOM_START, handed to libFuzzer) so
# that a run can be repeated; set it to 0 for a new state each time.
# Fuzzers run side by side, as many at a time as there are cores (AMBY_FUZZ_JOBS).
# usage: scripts/fuzz.sh BUILD_DIR [SECONDS_EACH]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/check-asan}
seconds=${2:-20}
unit_seconds=${AMBY_FUZZ_UNIT_SECONDS:-10}
random_start=${AMBY_FUZZ_RANDOM_START:-1}
jobs=${AMBY_FUZZ_JOBS:-$(nproc)}   # fuzzers run side by side, each on one core

run_one() {   # fuzzer executable, its name, its log: the fuzzer's exit status
  local fuzzer=$1 name=$2 log=$3 work status
  work=$(mktemp -d)
  [[ -d "$root/fuzz/corpus/$name" ]] && cp -r "$root/fuzz/corpus/$name/." "$work/"
  set +e
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1 \
    "$fuzzer" -max_total_time="$seconds" -timeout="$unit_seconds" -seed="$random_start" -max_len=65536 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$root/$build/fuzz/$name-" "$work" > "$log" 2>&1
  status=$?
  set -e
  rm -rf "$work"
  if [[ $status -eq 0 ]] && awk '/^Done [0-9]+ runs/ { exit } /JUCE Assertion failure in / { found = 1 } END { exit !found }' "$log"; then
    echo "a framework assertion during the run" >> "$log"
    status=1
  fi
  return $status
}

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
names=()
pids=()
for fuzzer in "$root/$build"/fuzz/fuzz_*; do
  [[ -x "$fuzzer" && -f "$fuzzer" ]] || continue
  name=$(basename "$fuzzer"); name=${name#fuzz_}
  while (( $(jobs -rp | wc -l) >= jobs )); do wait -n || true; done
  echo "fuzz_$name: ${seconds}s"
  run_one "$fuzzer" "$name" "$logs/$name.log" &
  names+=("$name")
  pids+=($!)
done
if [[ ${#names[@]} -eq 0 ]]; then
  echo "fuzz: no fuzzer found in $build/fuzz (build the amby_fuzzers target with -DAMBY_FUZZ=ON)" >&2
  exit 1
fi

found=0
for i in "${!names[@]}"; do
  name=${names[$i]} status=0
  wait "${pids[$i]}" || status=$?
  echo "-- fuzz_$name"
  grep -E "^(stat::number_of_executed_runs|stat::new_units_added)|ERROR|SUMMARY|Done [0-9]+ runs" "$logs/$name.log" || true
  [[ $status -eq 0 ]] || tail -n 60 "$logs/$name.log"
  if [[ $status -ne 0 ]]; then echo "fuzz_$name FAILED (artefacts in $build/fuzz)"; found=1; fi
done
[[ $found -eq 0 ]] || exit 1
echo "fuzzers: ${#names[@]} run, no findings"
