#!/usr/bin/env bash
# The speed benchmark: KUpdate's data update and drive search, each side by side with what the
# platform's own commands need for the same work, under the same Wine, at two sizes.
#
#   bench/run.sh [--quick] [--repeat N] [--no-build]
#
#   data update  from the accept click in the agreement to the success message, backup on, on a medium
#                of N data files over every data type (the installation holds an older edition of each),
#                against `xcopy /e` of the expanded tree run twice: into a backup folder and into the
#                installation, the bytes a backed-up update must write.  N = 2500 and 5000.
#                Also timed: the calls the update cannot do without, alone (per file one plain copy
#                into the backup and one VerInstallFileA).
#   drive search from the search dialog's appearance to its end (nothing to find), against
#                `dir /s /b` of every drive the search walks (C:, the medium D:, and E:, a tree of
#                D directories with two small files each).  D = 25000 and 50000.
#                Also timed: the two directory searches per directory alone, without a window.
#   medium check the check of the medium against its list of contents (MEDIUM.SUM) before the backup:
#                from the click on Install to the agreement, with the list and without it (the list
#                moved aside), on the same media; the difference against the data update's time.
#   memory       the peak working set and private memory of KUPDATE.EXE in both runs, and of a
#                window program that does nothing (Wine's own share).
#   --quick      N = 250 and 500, D = 2500 and 5000
#   --repeat N   every KUpdate timing N times, the median is reported (default 1; the other
#                measurements always at least 3 times)
#   --no-build   use the build as it is
#   --only data|search   one of the two measurements (the table then shows n/a for the other)
#
# Environment: KU_BENCH_BUILD (default build/ of the repository), KU_BENCH_ROOT (trees, prefix and
# results; default BUILD/bench; on a virtual machine whose disk stalls now and then while it writes
# back, a tmpfs such as /dev/shm/kubench gives figures that hold from run to run), KU_BENCH_DISPLAYS (X displays to try, default 67-68), KU_BENCH_EXE
# (another KUPDATE.EXE to measure, for a before-and-after comparison; default BUILD/bin/KUPDATE.EXE).
# Prints a table and writes it to ROOT/results.md. Exit status 0 when every run completed and checked
# out (whether or not the targets are met), 1 otherwise.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KU_BENCH_BUILD:-$repo/build}
root=${KU_BENCH_ROOT:-$build/bench}
displays=${KU_BENCH_DISPLAYS:-67-68}
quick=0 repeat=1 do_build=1 only=
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1 ;;
    --repeat) repeat=$2; shift ;;
    --no-build) do_build=0 ;;
    --only) only=$2; shift; case $only in data|search) ;; *) echo "run.sh: --only data or --only search" >&2; exit 2 ;; esac ;;
    -h|--help) sed -n '2,/^set -euo/s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
if [ $quick = 1 ]; then sizes=(250 500); dirsizes=(2500 5000); else sizes=(2500 5000); dirsizes=(25000 50000); fi
base_repeat=$(( repeat > 3 ? repeat : 3 ))

export WINEDEBUG=-all
# No Mono or Gecko prompts, no menu entries, and a crash ends the program instead of waiting in a debugger.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe,winedbg.exe=d"
export WINEPREFIX=$root/prefix
unset DISPLAY

log() { echo "bench: $*" >&2; }
die() { echo "bench: $*" >&2; exit 1; }

# ------------------------------------------------------------------ build

if [ $do_build = 1 ]; then
  "$repo/scripts/deps.sh"
  command -v python3 >/dev/null || { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq python3 >/dev/null; }
  mkdir -p "$build"
  log "building into $build"
  cmake -S "$repo" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release >"$build/bench-configure.log" 2>&1 || { tail -30 "$build/bench-configure.log"; die "configure failed"; }
  cmake --build "$build" -j"$(nproc)" --target kupdate kusupp kstrvfw_3_7_0_0 vr_aux \
        >"$build/bench-build.log" 2>&1 || { tail -40 "$build/bench-build.log"; die "build failed"; }
  # The driver is part of the main build once bench/ is added there; until then it builds on its own.
  if ! cmake --build "$build" --target kubench >>"$build/bench-build.log" 2>&1; then
    cmake -S "$repo/bench" -B "$build/bench-tools" -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/mingw-w64-x86_64.cmake" \
          -DCMAKE_BUILD_TYPE=Release >>"$build/bench-build.log" 2>&1 &&
      cmake --build "$build/bench-tools" >>"$build/bench-build.log" 2>&1 || { tail -30 "$build/bench-build.log"; die "kubench build failed"; }
  fi
  "$repo/scripts/build-native-tools.sh" "$build/native" >"$build/bench-native.log" 2>&1 || { tail -30 "$build/bench-native.log"; die "mkmedium build failed"; }
fi
exe=${KU_BENCH_EXE:-$build/bin/KUPDATE.EXE}
kubench=$build/bin/kubench.exe
[ -f "$kubench" ] || kubench=$build/bench-tools/bin/kubench.exe
for f in "$exe" "$build/bin/KUSUPP.DLL" "$build/native/mkmedium" "$kubench" \
         "$build/bin/stubs/kstrvfw_3_7_0_0/KSTRVFW.exe" "$build/bin/stubs/vr_aux/VR_AUX.exe"; do
  [ -f "$f" ] || die "missing $f (run without --no-build)"
done

# ------------------------------------------------------------------ prefix and display

mkdir -p "$root/trees"
root=$(cd "$root" && pwd)
prefix=$WINEPREFIX
dd=$prefix/dosdevices
inst=$prefix/drive_c/Program\ Files/Kestroval
work=$prefix/drive_c/bench

XVFB_PID=""
cleanup() {
  local rc=$?
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  [ -n "$XVFB_PID" ] && { kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; } || true
  exit $rc
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

if [ ! -f "$prefix/system.reg" ] || [ "$(cat "$prefix/.ku-bench-wine" 2>/dev/null)" != "$(wine --version)" ]; then
  log "making the prefix $prefix"
  rm -rf "$prefix"
  timeout -k 10 300 wineboot -i >"$root/wineboot.log" 2>&1 || die "wineboot failed, see $root/wineboot.log"
  timeout -k 10 120 wineserver -w || true
  # Wine's own fonts, which this Wine finds only in the prefix's Fonts folder.
  "$repo/scripts/wine-fonts.sh" "$prefix"
  wine --version >"$prefix/.ku-bench-wine"
fi
# The drive search walks every drive: no Z: (all of Linux), and the user folders Wine links to the
# home directory become plain folders, so C: is the prefix and nothing else.
rm -f "$dd/z:" "$dd/d:" "$dd/e:" "$dd/f:"
while IFS= read -r -d '' link; do rm -f "$link"; mkdir -p "$link"; done \
  < <(find "$prefix/drive_c" -type l -print0)

first=${displays%-*} last=${displays#*-}
for d in $(seq "$first" "$last"); do
  [ -e "/tmp/.X11-unix/X$d" ] && continue
  Xvfb ":$d" -screen 0 1024x768x24 -nolisten tcp -noreset >"$root/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 50); do [ -S "/tmp/.X11-unix/X$d" ] && break; sleep 0.1; done
  if kill -0 "$XVFB_PID" 2>/dev/null && [ -S "/tmp/.X11-unix/X$d" ]; then export DISPLAY=":$d"; break; fi
  XVFB_PID=""
done
[ -n "${DISPLAY:-}" ] || die "no free X display in :$first to :$last"

mkdir -p "$work"
cp "$kubench" "$work/kubench.exe"
printf '@echo off\r\n' >"$work/empty.bat"
printf '@echo off\r\nxcopy.exe /e /i /y /q F:\\data C:\\bench\\xbackup\\data >NUL\r\nif errorlevel 1 exit 1\r\nxcopy.exe /e /i /y /q F:\\data "C:\\Program Files\\Kestroval\\data" >NUL\r\nif errorlevel 1 exit 1\r\n' \
  >"$work/copy-twice.bat"
printf '@echo off\r\ndir /s /b C:\\ D:\\ E:\\ >NUL\r\n' >"$work/list-drives.bat"
timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\KSTRVFW.EXE' /ve /d \
  'C:\Program Files\Kestroval\KSTRVFW.EXE' /f >"$root/reg.log" 2>&1 || die "cannot register the installation"
# Without a window manager on the X display, Wine waits 2 s for every window it hides to be confirmed
# withdrawn; unmanaged windows are hidden at once, as a desktop's window manager would confirm it.
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$root/reg.log" 2>&1 ||
  die "cannot set up the X11 driver"

# use_drives [LETTER=DIR]...: the prefix's drives besides C:. Wine reads the drive list when its
# server starts, so the server is ended (no program of the prefix runs between measurements).
use_drives() {
  rm -f "$dd/d:" "$dd/e:" "$dd/f:"
  local drive
  for drive in "$@"; do ln -sfn "${drive#*=}" "$dd/${drive%%=*}:"; done
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  timeout 60 wineserver -w >/dev/null 2>&1 || true
}

# kubench MODE ARGS...: runs the driver inside the prefix and leaves its result in $work/result.txt.
kubench() {
  rm -f "$work/result.txt"
  (cd "$work" && timeout -k 10 3600 wine 'C:\bench\kubench.exe' "$@" --out 'C:\bench\result.txt' \
     >"$root/wine.log" 2>&1) || true
  [ -f "$work/result.txt" ] || die "kubench $1 left no result (see $root/wine.log)"
  if [ "$(sed -n 1p "$work/result.txt")" != result=ok ]; then
    log "kubench $1 failed: $(sed -n 's/^failure=//p' "$work/result.txt")"
    return 1
  fi
}
value() { sed -n "s/^$1=//p" "$work/result.txt"; }
median() { tr ' ' '\n' | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
num='function num(x) { return x ~ /^[0-9]+(\.[0-9]*)?$/ }'
ratio() { awk -v a="$1" -v b="$2" "$num"' BEGIN { if (num(a) && num(b) && b > 0) printf "%.2f", a / b; else print "n/a" }'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }

# ------------------------------------------------------------------ trees

# Trees are kept between runs and made again when the generator changes.
tree_stamp=$(md5sum "$repo/bench/make-tree.py" | cut -d' ' -f1)

data_tree() {  # prints the directory holding new/ and old/ for N files
  local n=$1 dir=$root/trees/data-$1
  if [ "$(cat "$dir/ready" 2>/dev/null)" != "$tree_stamp" ]; then
    rm -rf "$dir"
    python3 "$repo/bench/make-tree.py" data --count "$n" --new "$dir/new" --old "$dir/old" >"$dir.log" 2>&1 ||
      die "cannot make the data tree, see $dir.log"
    echo "$tree_stamp" >"$dir/ready"
  fi
  echo "$dir"
}

dirs_tree() {
  local n=$1 dir=$root/trees/dirs-$1
  if [ "$(cat "$dir/ready" 2>/dev/null)" != "$tree_stamp" ]; then
    rm -rf "$dir"
    python3 "$repo/bench/make-tree.py" dirs --count "$n" --files-per-dir 2 --root "$dir/tree" >"$dir.log" 2>&1 ||
      die "cannot make the directory tree, see $dir.log"
    echo "$tree_stamp" >"$dir/ready"
  fi
  echo "$dir/tree"
}

medium() {  # DATA_DIR OUT_DIR
  rm -rf "$2"
  "$build/native/mkmedium" --template "$repo/medium/template" --data "$1" --exe "$exe" \
    --dll "$build/bin/KUSUPP.DLL" --out "$2" >"$2.log" 2>&1 || die "mkmedium failed, see $2.log"
  # The medium builder keeps the program's file name; the medium's program is always KUPDATE.EXE.
  [ -f "$2/KUPDATE.EXE" ] || mv "$2/$(basename "$exe")" "$2/KUPDATE.EXE"
}

# The installation before an update: Kestroval 3.7 with the sibling tool and the older data files.
reset_installation() {  # DATA_TREE [no-exe]
  rm -rf "$inst" "$work/xbackup"
  mkdir -p "$inst"
  [ "${2:-}" = no-exe ] || cp "$build/bin/stubs/kstrvfw_3_7_0_0/KSTRVFW.exe" "$inst/KSTRVFW.EXE"
  cp "$build/bin/stubs/vr_aux/VR_AUX.exe" "$inst/VR_AUX.EXE"
  cp -r "$1/old/data" "$inst/"
  echo "old notes" >"$inst/readme.txt"
}

# After the update every medium file is installed and every replaced one saved in BACKUP00.
check_update() {  # DATA_TREE N
  local tree=$1 n=$2 bad
  bad=$(diff -rq "$tree/new/data" "$inst/data" | grep -v "^Only in $inst/data/[a-z/]*: mine[0-9]" || true)
  [ -z "$bad" ] || { log "installed data differ from the medium: $(echo "$bad" | head -3)"; return 1; }
  bad=$(diff -rq "$tree/old/data" "$inst/BACKUP00/data" | grep -v "^Only in $tree/old/data/[a-z/]*: mine[0-9]" || true)
  [ -z "$bad" ] || { log "the backup differs from the old installation: $(echo "$bad" | head -3)"; return 1; }
  [ "$(find "$inst/BACKUP00/data" -type f | wc -l)" = "$n" ] || { log "the backup does not hold $n files"; return 1; }
}

check_xcopy() {  # DATA_TREE
  diff -rq "$1/new/data" "$work/xbackup/data" >/dev/null &&
    [ -z "$(diff -rq "$1/new/data" "$inst/data" | grep -v ': mine[0-9]' || true)" ] ||
    { log "xcopy did not copy the tree"; return 1; }
}

# ------------------------------------------------------------------ runs

status=0
declare -A R
success_text=$(sed -n 's/^resSUCCESS=.*|1//p' "$repo/medium/template/kupdata.eng" | tr -d '\r')
[ -n "$success_text" ] || die "no resSUCCESS text in medium/template/kupdata.eng"

kubench time --cmd 'cmd.exe /c C:\bench\empty.bat' --repeat 5 || die "cannot time cmd.exe"
cmd_start=$(value seconds | median)
log "cmd.exe start-up: ${cmd_start}s (subtracted from the platform commands)"
kubench floor || die "cannot measure the memory floor"
floor_ws=$(value floor_peak_working_set_kb) floor_priv=$(value floor_peak_private_kb)

# timed KEY RUNS STEP: runs the function STEP RUNS times; a run that works sets T to its time in
# seconds. The median goes into R[KEY], or FAIL when any run failed.
timed() {
  local key=$1 runs=$2 step=$3 times=() ok=1
  for _ in $(seq "$runs"); do
    T=""
    if "$step" && [ -n "$T" ]; then times+=("$T"); else ok=0; fi
  done
  if [ $ok = 1 ]; then R[$key]=$(echo "${times[*]}" | median); else R[$key]=FAIL; status=1; fi
}

# The steps of the data update at $n files from $tree, and of the drive search over $d directories.
update_step() {
  reset_installation "$tree"
  log "data update, $n files"
  kubench update --exe 'D:\KUPDATE.EXE' --success "$success_text" && check_update "$tree" "$n" || return 1
  T=$(value update_seconds)
  R[ws_$n]=$(value peak_working_set_kb) R[priv_$n]=$(value peak_private_kb)
  R[agree_list_$n]="${R[agree_list_$n]:-} $(value to_agreement_seconds)"
}
# The same run on the same medium with its list moved aside: no check, the rest as before.
unlisted_step() {
  local sum=$root/medium-$n/MEDIUM.SUM
  reset_installation "$tree"
  mv "$sum" "$sum.aside"
  log "data update without the medium's list, $n files"
  kubench update --exe 'D:\KUPDATE.EXE' --success "$success_text" && check_update "$tree" "$n"
  local rc=$?
  mv "$sum.aside" "$sum"
  [ $rc = 0 ] || return 1
  T=$(value to_agreement_seconds)
}
xcopy_step() {
  reset_installation "$tree"
  kubench time --cmd 'cmd.exe /c C:\bench\copy-twice.bat' && check_xcopy "$tree" || return 1
  T=$(minus "$(value seconds)" "$cmd_start")
}
install_floor_step() {
  reset_installation "$tree"
  mkdir -p "$inst/BACKUP00"
  kubench install-floor --medium 'D:\' --inst 'C:\Program Files\Kestroval\' \
    --backup 'C:\Program Files\Kestroval\BACKUP00\' && check_update "$tree" "$n" || return 1
  T=$(value install_floor_seconds)
}
search_step() {
  log "drive search, $d directories"
  kubench search --exe 'D:\KUPDATE.EXE' || return 1
  T=$(value search_seconds)
  R[sws_$d]=$(value peak_working_set_kb) R[spriv_$d]=$(value peak_private_kb)
}
walk_step() {
  kubench walk --name KSTRVFW.EXE && [ "$(value drives)" = "C: D: E: " ] || return 1
  T=$(value walk_seconds)
}
dir_step() {
  kubench time --cmd 'cmd.exe /c C:\bench\list-drives.bat' || return 1
  T=$(minus "$(value seconds)" "$cmd_start")
}

for n in "${sizes[@]}"; do
  [ "$only" = search ] && continue
  tree=$(data_tree "$n")
  medium "$tree/new" "$root/medium-$n"
  use_drives d="$root/medium-$n" f="$tree/new"
  timed "ku_$n" "$repeat" update_step
  R[agree_list_$n]=$(echo ${R[agree_list_$n]} | median)
  R[medium_bytes_$n]=$(( $(du -sb "$root/medium-$n" | cut -f1) - $(stat -c %s "$root/medium-$n/KUPDATE.EXE" "$root/medium-$n/KUSUPP.DLL" | paste -sd+ | bc) ))
  timed "agree_nolist_$n" "$base_repeat" unlisted_step
  timed "xc_$n" "$base_repeat" xcopy_step
  timed "fl_$n" "$base_repeat" install_floor_step
  R[bytes_$n]=$(du -sb "$tree/new/data" | cut -f1)
  log "data update, $n files: KUpdate ${R[ku_$n]}s, xcopy twice ${R[xc_$n]}s"
done

if [ "$only" != data ]; then
  small=$(data_tree "${sizes[0]}")
  # The search runs from a medium without data files, so D: adds nothing worth mentioning to the walk.
  mkdir -p "$root/trees/empty-data"
  medium "$root/trees/empty-data" "$root/medium-empty"
fi
for d in "${dirsizes[@]}"; do
  [ "$only" = data ] && continue
  tree=$(dirs_tree "$d")
  reset_installation "$small" no-exe
  use_drives d="$root/medium-empty" e="$tree"
  R[walked_$d]=$(find "$prefix/drive_c/" "$root/medium-empty/" "$tree/" -type d | wc -l)
  timed "se_$d" "$repeat" search_step
  timed "walk_$d" "$base_repeat" walk_step
  timed "dir_drives_$d" "$base_repeat" dir_step
  log "drive search, $d directories: KUpdate ${R[se_$d]}s, dir /s /b ${R[dir_drives_$d]}s"
done

# ------------------------------------------------------------------ table

n1=${sizes[0]} n2=${sizes[1]} d1=${dirsizes[0]} d2=${dirsizes[1]}
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { if (r == "n/a") print "n/a"; else print (r <= t) ? "met" : "missed" }'; }
growth() { awk -v a="$1" -v b="$2" -v k="$3" "$num"' BEGIN { if (num(a) && num(b) && a > 0 && b > 0) printf "%.2f (linear: %.2f)", b / a, k; else print "n/a" }'; }
mb() { awk -v k="$1" 'BEGIN { if (k == "") print "n/a"; else printf "%.1f MB", k / 1024 }'; }
{
  echo "| Measurement | Size | KUpdate | Platform command | Ratio (target 1.5) | The required platform calls alone |"
  echo "|---|---|---|---|---|---|"
  for n in "$n1" "$n2"; do
    r=$(ratio "${R[ku_$n]:-n/a}" "${R[xc_$n]:-n/a}")
    echo "| Data update, backup on | $n files, $(awk -v b="${R[bytes_$n]:-n/a}" 'BEGIN{printf "%.1f MB", b/1048576}') | ${R[ku_$n]:-n/a} s | ${R[xc_$n]:-n/a} s: xcopy /e twice | $r, $(verdict "$r" 1.5) | ${R[fl_$n]:-n/a} s = $(ratio "${R[fl_$n]:-n/a}" "${R[xc_$n]:-n/a}") x xcopy: per file one backup copy and one VerInstallFileA |"
  done
  for d in "$d1" "$d2"; do
    r=$(ratio "${R[se_$d]:-n/a}" "${R[dir_drives_$d]:-n/a}")
    echo "| Drive search, nothing found | $d dirs on E:, ${R[walked_$d]:-n/a} walked on C:, D:, E: | ${R[se_$d]:-n/a} s | ${R[dir_drives_$d]:-n/a} s: dir /s /b C:\\ D:\\ E:\\ | $r, $(verdict "$r" 1.5) | ${R[walk_$d]:-n/a} s = $(ratio "${R[walk_$d]:-n/a}" "${R[dir_drives_$d]:-n/a}") x dir: per directory the listing and the name lookup |"
  done
  echo
  echo "| Growth | KUpdate | Platform command | Required calls alone |"
  echo "|---|---|---|---|"
  echo "| Data update, $n1 -> $n2 files | $(growth "${R[ku_$n1]:-n/a}" "${R[ku_$n2]:-n/a}" "$(ratio "$n2" "$n1")") | $(growth "${R[xc_$n1]:-n/a}" "${R[xc_$n2]:-n/a}" "$(ratio "$n2" "$n1")") | $(growth "${R[fl_$n1]:-n/a}" "${R[fl_$n2]:-n/a}" "$(ratio "$n2" "$n1")") |"
  echo "| Drive search, $d1 -> $d2 dirs | $(growth "${R[se_$d1]:-n/a}" "${R[se_$d2]:-n/a}" "$(ratio "${R[walked_$d2]:-n/a}" "${R[walked_$d1]:-n/a}")") | $(growth "${R[dir_drives_$d1]:-n/a}" "${R[dir_drives_$d2]:-n/a}" "$(ratio "${R[walked_$d2]:-n/a}" "${R[walked_$d1]:-n/a}")") | $(growth "${R[walk_$d1]:-n/a}" "${R[walk_$d2]:-n/a}" "$(ratio "${R[walked_$d2]:-n/a}" "${R[walked_$d1]:-n/a}")") |"
  echo
  echo "| Medium check (MEDIUM.SUM) | Medium | Install to agreement, with the list | Without the list | The check's cost | Share of the data update (target 10%) |"
  echo "|---|---|---|---|---|---|"
  for n in "$n1" "$n2"; do
    cost=$(minus "${R[agree_list_$n]:-0}" "${R[agree_nolist_$n]:-0}")
    share=$(awk -v c="$cost" -v u="${R[ku_$n]:-n/a}" "$num"' BEGIN { if (num(u) && u > 0) printf "%.1f%%, %s", 100 * c / u, (c / u <= 0.10) ? "met" : "missed"; else print "n/a" }')
    echo "| $n files | $(awk -v b="${R[medium_bytes_$n]:-0}" 'BEGIN{printf "%.1f MB read", b/1048576}') | ${R[agree_list_$n]:-n/a} s | ${R[agree_nolist_$n]:-n/a} s | $cost s | $share |"
  done
  echo
  echo "| Peak memory of KUPDATE.EXE | Working set (resident, Wine's libraries included) | Private (anonymous) | Target |"
  echo "|---|---|---|---|"
  echo "| Data update, $n2 files | $(mb "${R[ws_$n2]:-}") | $(mb "${R[priv_$n2]:-}") | 20 MB |"
  echo "| Drive search, $d2 dirs | $(mb "${R[sws_$d2]:-}") | $(mb "${R[spriv_$d2]:-}") | 20 MB |"
  echo "| A window program doing nothing, same system libraries (Wine's floor) | $(mb "$floor_ws") | $(mb "$floor_priv") | |"
  echo
  echo "Commit $(git -C "$repo" rev-parse --short HEAD 2>/dev/null || echo unknown)$([ -n "${KU_BENCH_EXE:-}" ] && echo " (program: $exe)"), Wine $(wine --version | sed 's/^wine-//'), $(nproc) CPUs, $(date -u '+%Y-%m-%d %H:%M UTC'); median of $repeat KUpdate run(s) and $base_repeat runs of each other measurement; cmd.exe start-up (${cmd_start} s) subtracted from the platform commands."
} >"$root/results.md"
echo
cat "$root/results.md"
exit $status
