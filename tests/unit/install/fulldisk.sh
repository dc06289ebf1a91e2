#!/usr/bin/env bash
# Runs the install and data update tests that need drives a test prefix does not have: a small file system that the
# test fills (tmpfs, 4 MB) as drive K:, and a drive M: whose "medium" is put in while the test runs
# (it points at C:\kumedium, which the test creates). Needs root and a system that allows the mount;
# without them it says why and exits 77, which CTest reports as skipped.
# Usage: tests/unit/install/fulldisk.sh BUILD_DIR [WINEPREFIX]   (log in BUILD_DIR/fulldisk.log)
# The prefix defaults to the one wine itself takes: WINEPREFIX, else ~/.wine.
set -euo pipefail
build=$(cd "$1" && pwd)
prefix=${2:-${WINEPREFIX:-$HOME/.wine}}
skip() { echo "SKIPPED: full-disk tests (fulldisk.sh): $*" >&2; exit 77; }
[ "$(id -u)" = 0 ] || skip "mounting the small drive needs root (running as $(id -un))"
command -v mount >/dev/null && command -v umount >/dev/null || skip "no mount command on this system"
[ -f "$prefix/system.reg" ] || skip "no initialised Wine prefix at $prefix"
prefix=$(cd "$prefix" && pwd)
# Containers often forbid mounts even to root: try one before anything is set up.
probe=$(mktemp -d)
if ! mount -t tmpfs -o size=64k kufulldiskprobe "$probe" 2>"$probe.err"; then
  why=$(cat "$probe.err"); rm -f "$probe.err"; rmdir "$probe"
  skip "this system does not let a tmpfs be mounted: $why"
fi
umount "$probe"; rmdir "$probe"; rm -f "$probe.err"
full="$prefix/dosdevices/k:"
medium="$prefix/dosdevices/m:"
for drive in "$full" "$medium"; do
  if [ -e "$drive" ] || [ -L "$drive" ]; then echo "$drive is in use in this prefix" >&2; exit 2; fi
done
mnt=$(mktemp -d)
mount -t tmpfs -o size=4m kufulldisk "$mnt"
cleanup() { rm -f "$full" "$medium"; umount "$mnt" || true; rmdir "$mnt" || true; rm -rf "$prefix/drive_c/kumedium"; }
trap cleanup EXIT
ln -s "$mnt" "$full"
ln -s ../drive_c/kumedium "$medium"
cd "$build/bin"
status=0
: >"$build/fulldisk.log"
# The install tests and the data update's backup copy, each program with the tests that need the drives.
for run in 'unit_install.exe FullDiskTest.*:*MediumInserted*' 'unit_dataupdate.exe FullDisk*'; do
  read -r program filter <<<"$run"
  : >"$build/fulldisk.part.log"
  env KU_TEST_FULL_DRIVE=K: KU_TEST_MEDIUM_DRIVE=M: 'KU_TEST_MEDIUM_TARGET=C:\kumedium' WINEPREFIX="$prefix" \
    WINEDEBUG=-all timeout 600 wine "./$program" "--gtest_filter=$filter" >"$build/fulldisk.part.log" 2>&1 || status=$?
  cat "$build/fulldisk.part.log" >>"$build/fulldisk.log"
  # A filter that matches nothing (a test renamed) would pass without having filled any drive.
  if grep -q '^\[  PASSED  \] 0 tests' "$build/fulldisk.part.log"; then
    echo "$program: no test matches $filter" >&2
    status=1
  fi
done
rm -f "$build/fulldisk.part.log"
grep -E '^\[ +(OK|FAILED|SKIPPED|PASSED) +\]' "$build/fulldisk.log" || true
if [ $status -ne 0 ]; then
  echo "---- $build/fulldisk.log (end)"
  tail -n 80 "$build/fulldisk.log"
fi
exit $status
