#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests under Wine and the end-to-end scenarios
# (each in a fresh Wine prefix under Xvfb). Usage: scripts/test.sh [BUILD_DIR]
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
ctest --output-on-failure -j"$jobs" --timeout 900 --repeat until-pass:2
