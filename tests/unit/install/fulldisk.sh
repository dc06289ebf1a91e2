#!/usr/bin/env bash
# Runs the install tests that need drives a test prefix does not have: a small file system that the
# test fills (tmpfs, 4 MB) as drive K:, and a drive M: whose "medium" is put in while the test runs
# (it points at C:\kumedium, which the test creates). Needs root for the mount.
# Usage: tests/unit/install/fulldisk.sh BUILD_DIR [WINEPREFIX]   (log in BUILD_DIR/fulldisk.log)
set -euo pipefail
build=$(cd "$1" && pwd)
prefix=${2:-${WINEPREFIX:?give the Wine prefix}}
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
env KU_TEST_FULL_DRIVE=K: KU_TEST_MEDIUM_DRIVE=M: 'KU_TEST_MEDIUM_TARGET=C:\kumedium' WINEPREFIX="$prefix" \
  WINEDEBUG=-all timeout 600 wine ./unit_install.exe '--gtest_filter=FullDiskTest.*:*MediumInserted*' \
  >"$build/fulldisk.log" 2>&1 || status=$?
grep -E '^\[ +(OK|FAILED|SKIPPED|PASSED) +\]' "$build/fulldisk.log" || true
exit $status
