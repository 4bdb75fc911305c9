#!/usr/bin/env bash
# Proves that the project needs nothing outside its own tree: clones the current commit into a new
# folder that holds nothing else, and runs the test command's stages there. CI's command.
# usage: scripts/clean-clone-check.sh [STAGES]   (default: every stage)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
stages=${1:-"release host asan tsan fuzz bench windows"}
commit=$(git -C "$root" rev-parse HEAD)

outer=$(mktemp -d "${TMPDIR:-/tmp}/amby-clean.XXXXXX")
trap 'rm -rf "$outer"' EXIT
git clone -q --no-hardlinks "$root" "$outer/amby-control"
git -C "$outer/amby-control" checkout -q --detach "$commit"
echo "Clean clone of $commit in $outer/amby-control; beside it: $(ls -A "$outer" | tr '\n' ' ')"
[[ $(ls -A "$outer") == "amby-control" ]] || { echo "the clone's folder holds something else" >&2; exit 1; }

AMBY_CHECK_STAGES="$stages" bash "$outer/amby-control/scripts/check.sh"
