#!/usr/bin/env bash
# Builds everything and runs every check: the core, library, plug-in, GUI, demo and hosting tests
# (GUI tests side by side on a pool of virtual displays) in a Release build, the Debian package
# installed and the plug-in in real hosts (Ardour 7, jalv), the suite under AddressSanitizer and
# UBSan (all but the two hosting tests, which load the built bundles), the core, library and
# plug-in tests under ThreadSanitizer (repeated), a short run of each fuzzer, the benchmarks as a
# report (one that ends in an error, or none run, fails it), and the Windows build with its checks
# under Wine. Fails when anything fails; the summary gives each step's time.
#
# AMBY_CHECK_STAGES: any of "release host asan tsan fuzz bench windows" (default: all of them); any
# other name is refused before anything is installed or built.
# Each stage's summary counts skipped tests apart from passed ones; with CI=true a stage fails on any
# skip but the one a connected amplifier causes, and that one only with its own reason (the Windows
# checks, scripts/windows-checks.sh, keep their own list of allowed skips).
# The build folders are this script's own (build/check-*): the product command (scripts/run.sh)
# never changes what is built or run here, and the other way round.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
all_stages="release host asan tsan fuzz bench windows"
stages=${AMBY_CHECK_STAGES-$all_stages}
# A misspelt stage would otherwise run nothing and pass: refused before anything is installed or built.
for stage in $stages; do
  [[ " $all_stages " == *" $stage "* ]] \
    || { echo "check.sh: no stage \"$stage\" (AMBY_CHECK_STAGES takes any of: $all_stages)" >&2; exit 2; }
done
[[ -n "${stages// /}" ]] || { echo "check.sh: AMBY_CHECK_STAGES names no stage (any of: $all_stages)" >&2; exit 2; }
fuzz_seconds=${AMBY_FUZZ_SECONDS:-20}
jobs=$(nproc)

bash scripts/install-deps.sh --with-host

export CCACHE_BASEDIR="$root"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

has_stage() { [[ " $stages " == *" $1 "* ]]; }
summary=()
steps=()        # each step's time, for the summary
step="" step_start=$SECONDS
end_step() { [[ -z "$step" ]] || steps+=("$(printf '%6d s  %s' $((SECONDS - step_start)) "$step")"); step=""; }
banner() { end_step; step="$*"; step_start=$SECONDS; printf '\n==== %s ====\n' "$*"; }

configure() {   # dir, cmake args...  (every option is given every time, so a reused folder builds the same)
  local dir=$1; shift
  mkdir -p "$dir"
  cmake -S . -B "$dir" -G Ninja "$@" > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
}

run_ctest() {   # stage name, dir, extra ctest args...  (CTEST_JOBS overrides the parallelism)
  local name=$1 dir=$2; shift 2
  local log="$dir.ctest.log" status=0
  # GUI tests run side by side, each on a display of its own from a pool as large as the parallelism.
  local parallel=${CTEST_JOBS:-$jobs}
  local spec="$root/$dir.displays.json"
  bash tests/xdisplays.sh "$parallel" "$spec" \
    ctest --test-dir "$dir" --no-tests=error --output-on-failure --timeout 300 -j "$parallel" \
          --resource-spec-file "$spec" "$@" 2>&1 \
    | tee "$log" \
    || status=$?
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
  # ctest counts a skipped test (GTEST_SKIP, exit status 77) as passed; the summary counts them apart.
  local skipped unexpected count=0
  skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$log" | sort -u)
  [[ -z "$skipped" ]] || count=$(wc -l <<<"$skipped")
  # Each skip with the reason its test gave ("NAME: REASON"), from ctest's record of every output.
  local reasons
  reasons=$(while IFS= read -r test; do
              [[ -z "$test" ]] || echo "$test: $(skip_reason "$test" "$dir/Testing/Temporary/LastTest.log")"
            done <<<"$skipped")
  unexpected=$(grep -vxF -f <(printf '%s\n' "${allowed_skips[@]}") <<<"$reasons" || true)
  line="${line:-no test result}; $count skipped${skipped:+: $(echo $skipped)}"
  summary+=("$name: $line")
  echo "$name: $line"
  if [[ -n "$unexpected" && "${CI:-}" == true ]]; then
    echo "$name: FAIL: skipped, and only a connected amplifier may skip a test:"
    printf '  %s\n' "$unexpected"
    summary+=("$name: FAIL: tests skipped in CI")
    status=1
  fi
  return $status
}

# The reason a skipped test gave: the line after GoogleTest's "FILE:LINE: Skipped" in the test's
# output as ctest recorded it (test name, LastTest.log), or "(no reason given)".
skip_reason() {
  awk -v test="$1" '
    $2 == "Test:" && $3 == test { inside = 1; next }
    inside && /^<end of output>$/ { inside = 0; after = 0 }
    inside && after { print; found = 1; exit }
    inside && /: Skipped$/ { after = 1 }
    END { if (! found) print "(no reason given)" }' "$2" 2>/dev/null || echo "(no reason given)"
}

# The one legitimate skip, with its reason: the amplifier is really connected to the machine running
# the tests, so the test of an amplifier that is not listed cannot run. In CI (CI=true) any other
# skip, and this test skipped for any other reason, fails the stage: a missing tool or isolation
# must not pass as a green run.
allowed_skips=("UsbPort.LinkKeepsTryingWhileTheAmpIsNotListed: a THR30II is connected to this machine")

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
  banner "Real host: the Debian package installed, in Ardour, jalv and the framework's hosting"
  # The package of this Release build, checked (lintian) and installed (as root; otherwise unpacked
  # into a throwaway root); Ardour with the VST3 and the LV2, jalv with the LV2, lv2_validate and
  # the hosting tests (label host) on the installed copies; the installed demo once; the package
  # removed again.
  bash tests/host/package-check.sh build/check-release 2>&1 | tee build/check-release.package.log
  summary+=("Real host: $(tail -n 1 build/check-release.package.log)")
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
  banner "ThreadSanitizer build (clang): core, library and plug-in tests"
  configure build/check-tsan "${tsan_args[@]}"
  cmake --build build/check-tsan --target core_tests library_tests plugin_tests
  banner "Tests (TSan), each run until it fails, three times"
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan.supp" CTEST_JOBS=$(( jobs > 4 ? jobs : 4 )) \
    run_ctest "Tests (TSan, 3 runs each)" build/check-tsan -L 'core|library|plugin' --repeat until-fail:3
fi

if has_stage windows; then
  # Cross-built with MinGW-w64 in a build folder of its own; checked under Wine on Xvfb.
  banner "Windows build (MinGW-w64: the VST3, the demo and the tests)"
  AMBY_WINDOWS_BUILD=build/check-windows bash scripts/windows.sh --tests
  banner "Windows checks under Wine (core, library, plug-in and hosting tests; the demo connected)"
  bash scripts/windows-checks.sh build/check-windows
  summary+=("Windows: $(cat build/check-windows/checks-summary.txt)")
fi

if has_stage bench; then
  banner "Benchmarks (a report: ratios against a baseline measured in the same run, shares of fixed budgets)"
  # Under Xvfb: the editor's figures put a real window on screen. A benchmark that ends in an error
  # fails the stage; a goal not met is reported only.
  xvfb-run -a -s "-screen 0 1920x1080x24" build/check-release/bench/amby_bench --benchmark_color=false
  summary+=("Benchmarks: none ended in an error; figures reported above")
fi

banner "Summary"
end_step
printf '%s\n' "${summary[@]}"
printf '\nTime of each step (%d s in all):\n' "$SECONDS"
printf '%s\n' "${steps[@]}"
banner "All checks passed"
