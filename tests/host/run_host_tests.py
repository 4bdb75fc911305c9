#!/usr/bin/env python3
"""Runs the tests that load the plug-in through the framework's own hosting (ctest label "host")
against other bundles than the build's, the installed ones say: each test's own command, working
folder and environment exactly as ctest gives them, with only AMBY_VST3_BUNDLE and AMBY_LV2_BUNDLE
replaced, so that the test definitions stay in tests/CMakeLists.txt alone.

    run_host_tests.py BUILD_DIR VST3_BUNDLE LV2_BUNDLE

Prints each ctest test's outcome (its whole output when it fails) and ends with the number of
test cases that passed. Exit status 1 when a test fails, is skipped (the bundles would then go
unchecked), runs no test case (a filter that matches none) or none is found; 2 on bad arguments.
"""

import json
import os
import re
import subprocess
import sys


def host_tests(build_dir):
    listing = subprocess.run(["ctest", "--test-dir", build_dir, "-L", "^host$", "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    return json.loads(listing).get("tests", [])


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def environment(props, replaced):
    env = dict(os.environ)
    for entry in props.get("ENVIRONMENT", []):
        name, _, value = entry.partition("=")
        env[name] = value
    env.update(replaced)
    return env


def fail_patterns(props):
    patterns = props.get("FAIL_REGULAR_EXPRESSION", [])
    return [patterns] if isinstance(patterns, str) else patterns


def passed_cases(output):
    found = re.findall(r"^\[  PASSED  \] (\d+) tests?\.", output, re.MULTILINE)
    return int(found[-1]) if found else 0


def main(argv):
    if len(argv) != 4:
        print("usage: run_host_tests.py BUILD_DIR VST3_BUNDLE LV2_BUNDLE", file=sys.stderr)
        return 2
    build_dir, vst3, lv2 = (os.path.abspath(a) for a in argv[1:])   # the tests run in a folder of their own
    for bundle in (vst3, lv2):
        if not os.path.isdir(bundle):
            print(f"run_host_tests: no bundle at {bundle}", file=sys.stderr)
            return 2

    tests = host_tests(build_dir)
    if not tests:
        print(f"run_host_tests: {build_dir} has no test labelled host (configured with AMBY_HOST_TEST=ON?)")
        return 1

    replaced = {"AMBY_VST3_BUNDLE": vst3, "AMBY_LV2_BUNDLE": lv2}
    failures, cases = 0, 0
    for test in tests:
        props = properties(test)
        try:
            run = subprocess.run(test["command"], cwd=props.get("WORKING_DIRECTORY", build_dir),
                                 env=environment(props, replaced), stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True, errors="replace", timeout=300)
            output, status = run.stdout, run.returncode
        except subprocess.TimeoutExpired as stopped:
            output = stopped.stdout.decode(errors="replace") if isinstance(stopped.stdout, bytes) else (stopped.stdout or "")
            status = None
        if status is None:
            verdict = "failed (still running after 300 s, stopped)"
        elif status == props.get("SKIP_RETURN_CODE"):
            verdict = "skipped"
        elif status != 0:
            verdict = f"failed (exit status {status})"
        elif any(re.search(p, output) for p in fail_patterns(props)):
            verdict = "failed (its output matches " + ", ".join(
                repr(p) for p in fail_patterns(props) if re.search(p, output)) + ")"
        elif passed_cases(output) == 0:
            verdict = "failed (no test case ran: its filter matches none)"
        else:
            verdict = "passed"
        count = passed_cases(output)
        print(f"   {test['name']}: {verdict}, {count} test case(s) passed")
        if verdict != "passed":
            failures += 1
            print(output)
        cases += count

    print(f"   {cases} test cases passed against {vst3} and {lv2}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
