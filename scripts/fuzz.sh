#!/usr/bin/env bash
# Runs every built libFuzzer target for a while from its starting corpus. Fails on the first crash,
# on any single input that takes longer than AMBY_FUZZ_UNIT_SECONDS (a hang is a finding too), and
# when it finds no fuzzer to run.
# Each run starts from the same random state (AMBY_FUZZ_RANDOM_START, handed to libFuzzer) so
# that a run can be repeated; set it to 0 for a new state each time.
# usage: scripts/fuzz.sh BUILD_DIR [SECONDS_EACH]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/check-asan}
seconds=${2:-20}
unit_seconds=${AMBY_FUZZ_UNIT_SECONDS:-10}
random_start=${AMBY_FUZZ_RANDOM_START:-1}
found=0
ran=0
for fuzzer in "$root/$build"/fuzz/fuzz_*; do
  [[ -x "$fuzzer" && -f "$fuzzer" ]] || continue
  name=$(basename "$fuzzer"); name=${name#fuzz_}
  ran=$((ran + 1))
  work=$(mktemp -d)
  [[ -d "$root/fuzz/corpus/$name" ]] && cp -r "$root/fuzz/corpus/$name/." "$work/"
  echo "fuzz_$name: ${seconds}s"
  log="$work.log"
  set +e
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1 \
    "$fuzzer" -max_total_time="$seconds" -timeout="$unit_seconds" -seed="$random_start" -max_len=65536 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$root/$build/fuzz/$name-" "$work" > "$log" 2>&1
  status=$?
  set -e
  grep -E "^(stat::number_of_executed_runs|stat::new_units_added)|ERROR|SUMMARY|Done [0-9]+ runs" "$log" || true
  [[ $status -eq 0 ]] || tail -n 60 "$log"
  rm -f "$log"
  rm -rf "$work"
  if [[ $status -ne 0 ]]; then echo "fuzz_$name FAILED (artefacts in $build/fuzz)"; found=1; fi
done
if [[ $ran -eq 0 ]]; then
  echo "fuzz: no fuzzer found in $build/fuzz (build the amby_fuzzers target with -DAMBY_FUZZ=ON)" >&2
  exit 1
fi
[[ $found -eq 0 ]] || exit 1
echo "fuzzers: $ran run, no findings"
