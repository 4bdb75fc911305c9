#!/usr/bin/env bash
# Builds everything and runs every check: the unit, plug-in and GUI tests (under Xvfb) in a Release
# build, the VST3 bundle in a real host (Ardour), the whole suite under AddressSanitizer and UBSan,
# the link and sync tests under ThreadSanitizer, and a short run of each fuzzer.
# Fails when anything fails. Set AMBY_CHECK_STAGES to a subset of "release host asan tsan fuzz"
# to run only some stages.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
stages=${AMBY_CHECK_STAGES:-"release host asan tsan fuzz"}
fuzz_seconds=${AMBY_FUZZ_SECONDS:-20}
jobs=$(nproc)

bash scripts/install-deps.sh --with-host

export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

has_stage() { [[ " $stages " == *" $1 "* ]]; }
banner() { printf '\n==== %s ====\n' "$*"; }

configure() {   # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
}

run_ctest() {   # dir, extra ctest args...
  local dir=$1; shift
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --test-dir "$dir" --output-on-failure --timeout 300 -j "$jobs" "$@"
}

mkdir -p build

if has_stage release || has_stage host; then
  banner "Release build"
  configure build/release -DCMAKE_BUILD_TYPE=Release -DAMBY_BENCH=ON
  cmake --build build/release
fi

if has_stage release; then
  banner "Tests (Release)"
  run_ctest build/release
fi

if has_stage host; then
  banner "Real host: Ardour"
  bash scripts/host-check.sh build/release
fi

if has_stage asan || has_stage fuzz; then
  banner "AddressSanitizer + UBSan build (clang, with fuzzers)"
  configure build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DAMBY_SANITIZE="address;undefined" -DAMBY_FUZZ=ON -DAMBY_HOST_TEST=OFF
  cmake --build build/asan --target amby_tests amby_fuzzers
fi

if has_stage asan; then
  banner "Tests (ASan + UBSan)"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions="$root/tests/lsan.supp":print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest build/asan
fi

if has_stage fuzz; then
  banner "Fuzzers (${fuzz_seconds} s each)"
  bash scripts/fuzz.sh build/asan "$fuzz_seconds"
fi

if has_stage tsan; then
  banner "ThreadSanitizer build (clang): link and sync tests"
  configure build/tsan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DAMBY_SANITIZE=thread -DAMBY_HOST_TEST=OFF
  cmake --build build/tsan --target core_tests plugin_tests
  banner "Tests (TSan)"
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp" \
    run_ctest build/tsan -L 'core|plugin'
fi

banner "All checks passed"
