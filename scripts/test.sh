#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests under Wine and the end-to-end scenarios
# (each in a fresh Wine prefix under Xvfb), then the README's run command. Usage: scripts/test.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/scripts/build.sh" "$build"
. "$root/scripts/wine-env.sh"
ku_wine_prefix "$build/wine-unit" keep-z
ku_start_xvfb
cd "$build"
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
# A run that fails is run once more: the harness self-tests start a stand-in program whose start-up
# under a loaded Wine occasionally loses a race; a real fault fails both times.
status=0
ctest --output-on-failure -j"$jobs" --timeout 900 --repeat until-pass:2 || status=$?
# CTest only counts the tests that this machine cannot run (a small drive needs the right to mount one);
# they say why.
grep -hE '^(SKIPPED: |run-scenario: SKIPPED )' "$build/Testing/Temporary/LastTest.log" 2>/dev/null | sort -u || true

# The README's run command exactly as a new user starts it; without a display it is the scripted
# walk-through of the sample update, so a main command that fails on a fresh machine fails here too.
echo "Sample walk-through: scripts/run-sample.sh (log: $build/sample-walk.log)"
if env -u DISPLAY KU_BUILD="$build" "$root/scripts/run-sample.sh" >"$build/sample-walk.log" 2>&1; then
  grep -m1 '^Walk-through:' "$build/sample-walk.log" || true
else
  tail -40 "$build/sample-walk.log"
  echo "Sample walk-through FAILED"
  status=1
fi
exit $status
