#!/usr/bin/env bash
# Builds the Linux-native tools of the project (the medium builder mkmedium) and, with --test,
# runs their tests, including the round trip against msexpand and the platform's expansion under Wine.
#
#   scripts/build-native-tools.sh [BUILD_DIR] [--test] [--sanitize]
#
# BUILD_DIR defaults to build-native in the repository; the tool ends up as BUILD_DIR/mkmedium.
# --sanitize builds it and its tests (the program's plain code of src/core/ among them) with
# AddressSanitizer and UndefinedBehaviorSanitizer; the test command runs them (native.core_sanitized).
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$repo/build-native
run_tests=0
sanitize=OFF
for arg in "$@"; do
  case $arg in
    --test) run_tests=1 ;;
    --sanitize) sanitize=ON ;;
    -h|--help) sed -n '2,9s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
    -*) echo "build-native-tools.sh: unknown option $arg" >&2; exit 2 ;;
    *) build=$arg ;;
  esac
done

# The sanitizer build keeps its symbols, so that a finding names the lines.
type=Release; [ "$sanitize" = ON ] && type=RelWithDebInfo
cmake -S "$repo/tools/mkmedium" -B "$build" -DCMAKE_BUILD_TYPE=$type -DKU_SANITIZE=$sanitize
cmake --build "$build" -j"${KU_BUILD_JOBS:-$(nproc)}"
echo "mkmedium: $(cd "$build" && pwd)/mkmedium"

if [ "$run_tests" = 1 ]; then
  export WINEDEBUG=-all
  ctest --test-dir "$build" --output-on-failure
fi
