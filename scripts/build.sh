#!/usr/bin/env bash
# Builds KUPDATE.EXE, the support DLL, the tests (cross, with mingw-w64) and the native medium builder.
# Usage: scripts/build.sh [BUILD_DIR]   (default: build)
# KU_BUILD_JOBS sets the number of parallel build jobs (default: every CPU, as CI wants).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/scripts/deps.sh"
jobs=${KU_BUILD_JOBS:-$(nproc)}
echo "Build: configuring (log: $build.configure.log)"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
      -DCMAKE_BUILD_TYPE=Release >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
# A whole build takes minutes: the build tool's progress is shown a line per tenth, with the step it
# has reached, and the full output goes to the log.
echo "Build: compiling with $jobs jobs (log: $build.build.log)"
cmake --build "$build" -j"$jobs" 2>&1 | tee "$build.build.log" | awk '
  match($0, /^\[ *[0-9]+%\]/) {
    p = substr($0, RSTART + 1, RLENGTH - 3) + 0
    if (int(p / 10) > shown) { shown = int(p / 10); line = $0; sub(/^\[ *[0-9]+%\] */, "", line)
                               printf "Build: %3d%%  %s\n", p, line; fflush() }
  }' || { tail -60 "$build.build.log"; exit 1; }
if [ -x "$root/scripts/build-native-tools.sh" ]; then
  echo "Build: the native medium builder (log: $build.native.log)"
  "$root/scripts/build-native-tools.sh" "$build/native" >"$build.native.log" 2>&1 || { tail -40 "$build.native.log"; exit 1; }
  # The same with AddressSanitizer and UndefinedBehaviorSanitizer, for native.core_sanitized.
  echo "Build: the native builder and the plain code with sanitizers (log: $build.native-asan.log)"
  "$root/scripts/build-native-tools.sh" "$build/native-asan" --sanitize >"$build.native-asan.log" 2>&1 ||
    { tail -40 "$build.native-asan.log"; exit 1; }
fi
echo "Build: the fuzz harnesses (log: $build.fuzz.log)"
"$root/fuzz/run.sh" --build "$build/fuzz" >"$build.fuzz.log" 2>&1 || { tail -40 "$build.fuzz.log"; exit 1; }
echo "Built into $build/bin"
