#!/usr/bin/env bash
# Builds everything and runs every check: the core, plug-in and GUI tests (GUI tests under Xvfb)
# in a Release build, the plug-in in a real host (Ardour 7), the whole suite under AddressSanitizer
# and UBSan, the link and engine tests under ThreadSanitizer (repeated), a short run of each fuzzer,
# and the benchmarks as a report. Fails when anything fails.
#
# AMBY_CHECK_STAGES: any of "release host asan tsan fuzz bench" (default: all of them).
# The build folders are this script's own (build/check-*): the product command (scripts/run.sh)
# never changes what is built or run here, and the other way round.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
stages=${AMBY_CHECK_STAGES:-"release host asan tsan fuzz bench"}
fuzz_seconds=${AMBY_FUZZ_SECONDS:-20}
jobs=$(nproc)

bash scripts/install-deps.sh --with-host

export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

has_stage() { [[ " $stages " == *" $1 "* ]]; }
banner() { printf '\n==== %s ====\n' "$*"; }
summary=()

configure() {   # dir, cmake args...  (every option is given every time, so a reused folder builds the same)
  local dir=$1; shift
  mkdir -p "$dir"
  cmake -S . -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
}

run_ctest() {   # stage name, dir, extra ctest args...  (CTEST_JOBS overrides the parallelism)
  local name=$1 dir=$2; shift 2
  local log="$dir.ctest.log" status=0
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$dir" --no-tests=error --output-on-failure --timeout 300 -j "${CTEST_JOBS:-$jobs}" "$@" 2>&1 \
    | tee "$log" \
    || status=$?
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  summary+=("$name: ${line:-no test result}")
  echo "$name: ${line:-no test result}"
  return $status
}

release_args=(-DCMAKE_BUILD_TYPE=Release -DAMBY_TESTS=ON -DAMBY_HOST_TEST=ON -DAMBY_BENCH=ON -DAMBY_FUZZ=OFF
              -DAMBY_SANITIZE= -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++)
asan_args=(-DCMAKE_BUILD_TYPE=Debug -DAMBY_TESTS=ON -DAMBY_HOST_TEST=OFF -DAMBY_BENCH=OFF -DAMBY_FUZZ=ON
           "-DAMBY_SANITIZE=address;undefined" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
tsan_args=(-DCMAKE_BUILD_TYPE=Debug -DAMBY_TESTS=ON -DAMBY_HOST_TEST=OFF -DAMBY_BENCH=OFF -DAMBY_FUZZ=OFF
           -DAMBY_SANITIZE=thread -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)

if has_stage release || has_stage host || has_stage bench; then
  banner "Release build"
  configure build/check-release "${release_args[@]}"
  cmake --build build/check-release
fi

if has_stage release; then
  banner "Tests (Release)"
  run_ctest "Tests (Release)" build/check-release
fi

if has_stage host; then
  banner "Real host: Ardour"
  artefacts=build/check-release/AmbyControl_artefacts/Release
  bash tests/host/ardour/check.sh vst3 "$artefacts/VST3/Amby Control.vst3"
  bash tests/host/ardour/check.sh lv2 "$artefacts/LV2/Amby Control.lv2"
  # The LV2 description against the LV2 schema; lv2_validate splits paths at spaces: from inside.
  (cd "$artefacts/LV2/Amby Control.lv2" && lv2_validate manifest.ttl dsp.ttl ui.ttl)
  summary+=("Real host: Ardour, VST3 and LV2 passed; LV2 description valid")
fi

if has_stage asan || has_stage fuzz; then
  banner "AddressSanitizer + UBSan build (clang, with fuzzers)"
  configure build/check-asan "${asan_args[@]}"
  cmake --build build/check-asan --target amby_tests amby_fuzzers
fi

if has_stage asan; then
  banner "Tests (ASan + UBSan)"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest "Tests (ASan + UBSan)" build/check-asan
fi

if has_stage fuzz; then
  banner "Fuzzers (${fuzz_seconds} s each)"
  bash scripts/fuzz.sh build/check-asan "$fuzz_seconds"
  summary+=("Fuzzers: no findings")
fi

if has_stage tsan; then
  banner "ThreadSanitizer build (clang): core and plug-in tests"
  configure build/check-tsan "${tsan_args[@]}"
  cmake --build build/check-tsan --target core_tests plugin_tests
  banner "Tests (TSan), each run until it fails, three times"
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp" CTEST_JOBS=4 \
    run_ctest "Tests (TSan, 3 runs each)" build/check-tsan -L 'core|plugin' --repeat until-fail:3
fi

if has_stage bench; then
  banner "Benchmarks (a report: ratios against a baseline measured in the same run)"
  # Under Xvfb: the editor's figures put a real window on screen.
  xvfb-run -a -s "-screen 0 1920x1080x24" build/check-release/bench/amby_bench --benchmark_color=false
  summary+=("Benchmarks: reported above")
fi

banner "Summary"
printf '%s\n' "${summary[@]}"
banner "All checks passed"
