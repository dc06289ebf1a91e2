#!/usr/bin/env bash
# Builds the fuzz harnesses (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# one of them for a fixed time on its seed corpus.
#
#   fuzz/run.sh HARNESS SECONDS [BUILD_DIR]   run fuzz_HARNESS for SECONDS
#   fuzz/run.sh --build [BUILD_DIR]           only build them all
#   fuzz/run.sh --list                        the harnesses
#
# BUILD_DIR defaults to build/fuzz. The seeds of fuzz/corpus/HARNESS/ are read, never written: the
# inputs the run finds go into BUILD_DIR/corpus/HARNESS/ and a crashing input into
# BUILD_DIR/artifacts/HARNESS/ (copy it into fuzz/corpus/HARNESS/ when the fault is fixed).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
harnesses() { for f in "$here"/harness/*.cpp; do basename "$f" .cpp; done; }
build_all() {
  cmake -S "$here" -B "$1" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$1.configure.log" 2>&1 ||
    { cat "$1.configure.log"; exit 1; }
  cmake --build "$1" -j"${KU_BUILD_JOBS:-$(nproc)}"
}
case ${1:-} in
  --list) harnesses; exit 0 ;;
  --build) build_all "${2:-$here/../build/fuzz}"; exit 0 ;;
  ""|-h|--help) sed -n '2,12s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 2 ;;
esac
name=$1 seconds=${2:?seconds}
build=${3:-$here/../build/fuzz}
grep -qx "$name" <<<"$(harnesses)" || { echo "fuzz/run.sh: no harness $name (fuzz/run.sh --list)" >&2; exit 2; }
[ -x "$build/fuzz_$name" ] || build_all "$build"
mkdir -p "$build/corpus/$name" "$build/artifacts/$name"
# -timeout: one input taking longer than that is a finding too (a loop that never ends).
exec "$build/fuzz_$name" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
     -artifact_prefix="$build/artifacts/$name/" "$build/corpus/$name" "$here/corpus/$name"
