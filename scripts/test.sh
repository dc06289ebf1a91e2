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
# Every end-to-end run takes a display of KU_E2E_DISPLAYS and the unit tests hold one more: no more runs
# at a time than the range has room for.
room=$(( $(ku_display_count "${KU_E2E_DISPLAYS:-71-79}") - 1 ))
[ "$jobs" -gt "$room" ] && jobs=$room
[ "$jobs" -ge 1 ] || jobs=1
status=0
# CTest's own closing line ("97% tests passed, 3 tests failed out of 120") gives the counts of the
# summary at the end; its output is kept to read them.
ctest --output-on-failure -j"$jobs" --timeout 900 2>&1 | tee "$build/ctest-all.log" || status=$?
counts() {  # LOG -> "TOTAL FAILED SKIPPED" of the CTest run logged there, empty when it gave no counts
  local line
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -1) || return 0
  echo "$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line") $(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")" \
       "$(grep -cE '\(Skipped\)$' "$1" || true)"
}
read -r ctest_total ctest_failed ctest_skipped <<<"$(counts "$build/ctest-all.log")"
# CTest only counts the tests that this machine cannot run (a small drive needs the right to mount one);
# they say why.
grep -hE '^(SKIPPED: |run-scenario: SKIPPED )' "$build/Testing/Temporary/LastTest.log" 2>/dev/null | sort -u || true
# The harness self-tests (label e2e-selftest) start a stand-in program whose start-up under a loaded Wine
# has lost a race now and then; when they are all that failed, they run once more, and a real fault fails
# both times. A unit test or a run of KUPDATE.EXE that fails once is a failure.
if [ $status != 0 ] && [ -s Testing/Temporary/LastTestsFailed.log ]; then
  failed=$(sed 's/^[0-9]*://' Testing/Temporary/LastTestsFailed.log | sort -u)
  selftests=$(ctest -N -L '^e2e-selftest$' | sed -n 's/^ *Test *#[0-9]*: //p' | sort -u)
  others=$(comm -23 <(echo "$failed") <(echo "$selftests"))
  if [ -z "$others" ]; then
    echo "Only harness self-tests failed; once more: $(echo $failed)"
    ctest --output-on-failure --timeout 900 -R "^($(echo "$failed" | sed 's/[.]/\\./g' | paste -sd'|'))\$" 2>&1 \
      | tee "$build/ctest-again.log" && status=0
    # A self-test that passes the second time counts as passed.
    read -r _ again_failed _ <<<"$(counts "$build/ctest-again.log")"
    [ -n "${again_failed:-}" ] && ctest_failed=$again_failed
  fi
fi

# The binaries as a release ships them: signed with Authenticode by the build (a throwaway certificate
# made here), verified, and one whole update run with them, which a signature must not change.
signing=$build/signing signed=$build/signed
echo "Signed binaries: $signed/bin (log: $build/signed.log)"
if "$root/scripts/sign.sh" --make-test-cert "$signing" >"$build/signed.log" 2>&1 &&
   cmake -S "$root" -B "$signed" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
         -DKU_SIGN_CERT="$signing/cert.pem" -DKU_SIGN_KEY="$signing/key.pem" >>"$build/signed.log" 2>&1 &&
   cmake --build "$signed" --target kupdate -j"$jobs" >>"$build/signed.log" 2>&1 &&
   "$root/scripts/sign.sh" --verify --ca "$signing/cert.pem" "$signed/bin/KUPDATE.EXE" "$signed/bin/KUSUPP.DLL" \
       >>"$build/signed.log" 2>&1 &&
   "$root/tests/e2e/run-scenario.sh" sig_signed_intact --bin "$build/bin" --exe "$signed/bin/KUPDATE.EXE" \
       --dll "$signed/bin/KUSUPP.DLL" --out "$build/signed-run" >>"$build/signed.log" 2>&1; then
  echo "Signed binaries: both signed and verified, and a whole update ran with them"
else
  tail -30 "$build/signed.log"
  echo "Signed binaries FAILED"
  status=1
fi

# The README's run command exactly as a new user starts it; without a display it is the scripted
# walk-through of the sample update, so a main command that fails on a fresh machine fails here too.
echo "Sample walk-through: scripts/run-sample.sh (log: $build/sample-walk.log)"
walk_failed=0
if env -u DISPLAY KU_BUILD="$build" "$root/scripts/run-sample.sh" >"$build/sample-walk.log" 2>&1; then
  grep -m1 '^Walk-through:' "$build/sample-walk.log" || true
else
  tail -40 "$build/sample-walk.log"
  echo "Sample walk-through FAILED"
  status=1
  walk_failed=1
fi

# One line over the whole run: CTest's tests (unit, end-to-end, build checks) and the walk-through.
if [ -n "${ctest_total:-}" ]; then
  passed=$(( ctest_total - ctest_failed - ctest_skipped + 1 - walk_failed ))
  failed=$(( ctest_failed + walk_failed ))
  skipped=""; [ "$ctest_skipped" -gt 0 ] && skipped="; $ctest_skipped skipped"
  echo "$passed passed, $failed failed (unit, end-to-end and build checks by CTest, and the sample walk-through$skipped)"
else
  echo "$(( 1 - walk_failed )) passed, $walk_failed failed (the sample walk-through; CTest gave no counts, exit status $status)"
fi
exit $status
