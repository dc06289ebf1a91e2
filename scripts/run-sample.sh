#!/usr/bin/env bash
# Runs KUpdate on the bundled sample medium against a sample Kestroval 3.6 installation in a Wine
# prefix of its own, then prints what changed in the installation.
# With DISPLAY set the utility is yours to click through; without one a scripted walk-through runs
# under Xvfb and saves a screenshot of every dialog into build/sample/shots/.
# KU_SAMPLE_BUTTON (usengl, ukengl, german, francais, russian) picks the walk's language and
# KU_SAMPLE_DPI (for example 144) the screen's resolution.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KU_BUILD:-$root/build}
"$root/scripts/build.sh" "$build"
. "$root/scripts/wine-env.sh"

work=$build/sample
rm -rf "$work/medium" "$work/data-new" "$work/data-old" "$work/before.txt" "$work/after.txt"
mkdir -p "$work"
"$root/sample/make-sample-data.sh" "$work/data-new" "$work/data-old" 3
# Signed as a vendor signs a medium, with the throwaway test key the default build trusts.
"$build/native/mkmedium" --template "$root/medium/template" --data "$work/data-new" \
    --exe "$build/bin/KUPDATE.EXE" --dll "$build/bin/KUSUPP.DLL" --out "$work/medium" \
    --key "$root/tests/keys/throwaway-test-medium-key.pem"

# A fresh prefix: C: holds the installation, D: is the medium.
rm -rf "$work/wine"
ku_wine_prefix "$work/wine"
ln -sfn "$work/medium" "$WINEPREFIX/dosdevices/d:"
inst="$WINEPREFIX/drive_c/Program Files/Kestroval"
mkdir -p "$inst"
cp "$build/bin/stubs/kstrvfw_3_6_0_12/KSTRVFW.exe" "$inst/KSTRVFW.EXE"
cp "$build/bin/stubs/vr_aux/VR_AUX.exe" "$inst/VR_AUX.EXE"
cp -r "$work/data-old/data" "$inst/"
echo "old notes" > "$inst/readme.txt"
echo "last run" > "$inst/update.log"
wine reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\KSTRVFW.EXE' /ve /d \
    'C:\Program Files\Kestroval\KSTRVFW.EXE' /f >/dev/null 2>&1
if [ -n "${KU_SAMPLE_DPI:-}" ]; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$KU_SAMPLE_DPI" /f >/dev/null 2>&1
fi
wineserver -w

snapshot() { (cd "$inst" && find . -type f -print0 | sort -z | xargs -0 md5sum) > "$1"; }
# The builder's listing of the same inputs: what the update will install, before anything is shipped.
"$build/native/mkmedium" --list --template "$root/medium/template" --data "$work/data-new" \
    --exe "$build/bin/KUPDATE.EXE" --dll "$build/bin/KUSUPP.DLL" >"$work/listing.txt"
snapshot "$work/before.txt"

if [ -n "${DISPLAY:-}" ] && [ -z "${KU_SCRIPTED:-}" ]; then
  echo "KUpdate is starting; the medium is drive D:, the installation C:\\Program Files\\Kestroval."
  wine 'D:\KUPDATE.EXE' >"$work/wine.log" 2>&1 || true
  wineserver -w
else
  # No display: a scripted walk-through of the same run under Xvfb, inside a Wine desktop so title
  # bars are drawn. The driver asks for a picture at every dialog; this loop takes them.
  ku_start_xvfb
  shots=$work/shots
  rm -rf "$shots" "$WINEPREFIX/drive_c/walk"
  mkdir -p "$shots" "$WINEPREFIX/drive_c/walk/snaps"
  cp "$build/bin/kudrive.exe" "$WINEPREFIX/drive_c/walk/"
  (timeout -k 5 300 wine explorer /desktop=kupdate,1024x768 'C:\walk\kudrive.exe' sample_walkthrough \
      --exe 'D:\KUPDATE.EXE' --medium 'D:\' --log 'C:\walk\transcript.log' --result 'C:\walk\result.txt' \
      --snap-dir 'C:\walk\snaps' --timeout 280 --button "${KU_SAMPLE_BUTTON:-usengl}" >"$work/wine.log" 2>&1) &
  walker=$!
  snaps=$WINEPREFIX/drive_c/walk/snaps
  while kill -0 "$walker" 2>/dev/null; do
    for req in "$snaps"/*.req; do
      [ -e "$req" ] || continue
      n=$(basename "$req" .req)
      import -window root "$shots/$n-$(tr -c 'A-Za-z0-9-' '_' <"$req").png" 2>/dev/null || true
      rm -f "$req"
      : >"$snaps/$n.done"
    done
    sleep 0.2
  done
  wineserver -w || true
  result=$(tr -d '\r' <"$WINEPREFIX/drive_c/walk/result.txt" 2>/dev/null || echo "FAIL no result")
  echo "Walk-through: $result"
  echo "Screenshots:"; ls "$shots" | sed 's/^/  /'
  case $result in PASS*) ;; *) echo "Transcript: $WINEPREFIX/drive_c/walk/transcript.log"; exit 1 ;; esac
  walked=1
fi

snapshot "$work/after.txt"
echo
echo "What changed in C:\\Program Files\\Kestroval:"
diff <(sed 's/^[0-9a-f]*  //' "$work/before.txt") <(sed 's/^[0-9a-f]*  //' "$work/after.txt") | grep '^[<>]' \
  | sed 's/^>/  added  /; s/^</  removed/' || true
join -j 2 <(awk '{print $1, $2}' "$work/before.txt" | sort -k2) <(awk '{print $1, $2}' "$work/after.txt" | sort -k2) \
  | awk '$2 != $3 {print "  changed " $1}' || true

# The listing held against the run: each listed file (its destination folder and its name, the
# compressed form's last letter left out, and its installed size) is a file the update wrote, and the
# update wrote no other (its backup directory and the agreement NOTE.TXT aside). The sample installation
# is Kestroval 3.6 with VR_AUX.EXE: the rows for a newer Kestroval are listed as such and not installed.
listed() {
  grep -v '(only into Kestroval newer than 3.6)$' "$work/listing.txt" | sed -n \
      's/^\(the application directory\|data\\[^ ]*\\\) \+\([^ ]*\) \+\(as is\|compressed\) \+\([0-9,]*\) bytes\( \+(.*)\)\?$/\1|\2|\4/p' \
      | awk -F'|' '{
    dir = $1 == "the application directory" ? "" : $1; name = $2; sub(/.*\\/, "", name); size = $3; gsub(/,/, "", size)
    path = dir name; gsub(/\\/, "/", path); print tolower(substr(path, 1, length(path) - 1)) " " size }' | sort
}
installed() {
  join -v 2 -j 2 <(awk '{print $1, $2}' "$work/before.txt" | sort -k2) <(awk '{print $1, $2}' "$work/after.txt" | sort -k2) \
    | awk '{print $1}' >"$work/new-files.txt"
  join -j 2 <(awk '{print $1, $2}' "$work/before.txt" | sort -k2) <(awk '{print $1, $2}' "$work/after.txt" | sort -k2) \
    | awk '$2 != $3 {print $1}' >>"$work/new-files.txt"
  (cd "$inst" && sed 's|^\./||' "$work/new-files.txt" | grep -viE '^(BACKUP[0-9]+/|NOTE\.TXT$)' | while read -r f; do
     echo "$(tr 'A-Z' 'a-z' <<<"${f%?}") $(stat -c %s "$f")"; done) | sort
}
if diff <(listed) <(installed) >"$work/listing-vs-installed.txt"; then
  echo "Listing: the $(listed | wc -l) files of mkmedium --list are the files the update installed, with their sizes"
else
  echo "Listing: mkmedium --list and the files the update installed differ (< listed only, > installed only):"
  sed 's/^/  /' "$work/listing-vs-installed.txt"
  if [ -n "${walked:-}" ]; then exit 1; fi
fi
