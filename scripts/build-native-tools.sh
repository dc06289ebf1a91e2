#!/usr/bin/env bash
# Builds the Linux-native tools of the project (the medium builder mkmedium) and, with --test,
# runs their tests, including the round trip against msexpand and the platform's expansion under Wine.
#
#   scripts/build-native-tools.sh [BUILD_DIR] [--test]
#
# BUILD_DIR defaults to build-native in the repository; the tool ends up as BUILD_DIR/mkmedium.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$repo/build-native
run_tests=0
for arg in "$@"; do
  case $arg in
    --test) run_tests=1 ;;
    -h|--help) sed -n '2,7s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
    -*) echo "build-native-tools.sh: unknown option $arg" >&2; exit 2 ;;
    *) build=$arg ;;
  esac
done

cmake -S "$repo/tools/mkmedium" -B "$build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$(nproc)"
echo "mkmedium: $(cd "$build" && pwd)/mkmedium"

if [ "$run_tests" = 1 ]; then
  export WINEDEBUG=-all
  ctest --test-dir "$build" --output-on-failure
fi
