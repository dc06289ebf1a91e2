#!/usr/bin/env bash
# Builds KUPDATE.EXE, the support DLL, the tests (cross, with mingw-w64) and the native medium builder.
# Usage: scripts/build.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)" >"$build.build.log" 2>&1 || { tail -60 "$build.build.log"; exit 1; }
if [ -x "$root/scripts/build-native-tools.sh" ]; then
  "$root/scripts/build-native-tools.sh" "$build/native" >"$build.native.log" 2>&1 || { tail -40 "$build.native.log"; exit 1; }
fi
echo "Built into $build/bin"
