#!/usr/bin/env bash
# The speed benchmark: KUpdate's data update and drive search, each side by side with what the
# platform's own commands, the bare platform calls and the common setup tools need for the same work,
# under the same Wine, at two sizes.
#
#   bench/run.sh [--quick] [--repeat N] [--no-build] [--only data|search] [--displays FIRST-LAST]
#
#   data update  on a medium of N data files over every data type (the installation holds an older
#                edition of each, and files of the user's own), backup on. N = 2500 and 5000. Timed:
#                - KUpdate, from the accept click in the agreement to the success message;
#                - an NSIS installer doing the same job: per data file the installed file copied into
#                  BACKUP00\ when it is there, then the new one installed; the backup once with NSIS's
#                  CopyFiles, once with a direct CopyFileW through its System plug-in;
#                - a Windows Installer package (wixl) run by msiexec /i /qn, the backup through its
#                  MoveFile table: its file phase (MoveFiles to InstallFiles) and its whole run;
#                - `xcopy /e` of the expanded tree run twice, into a backup folder and into the
#                  installation: the bytes a backed-up update must write;
#                - the calls KUpdate cannot do without, alone (per file one plain copy into the backup
#                  and one VerInstallFileA).
#   drive search from the search dialog's appearance to its end (nothing to find), against
#                `dir /s /b` of every drive the search walks (C:, the medium D:, and E:, a tree of
#                D directories with two small files each), and the two directory searches per
#                directory alone, without a window. D = 25000 and 50000.
#   medium check the check of the medium against its list of contents (MEDIUM.SUM) before the backup:
#                from the click on Install to the agreement, in KUpdate's run and in one more run of
#                KUpdate in the same round with the list moved aside (no check, the rest as before);
#                the difference against the data update's time in the same round.
#   memory       the peak working set and private memory of every timed process, and of a window
#                program that does nothing (Wine's own share).
#
# Every run starts from the same state: the Wine prefix as first made (registry, temporary folders,
# installed products), a fresh Wine server, the installation as before an update. Each round runs
# every tool once, in an order that moves by one from round to round; figures are medians over the
# rounds, each ratio the median of the ratios within one round. Every run is checked afterwards (each
# medium file installed, each replaced file in BACKUP00\, the user's own files untouched); a run that
# fails or does not check out is kept under ROOT/kept/ with its installation and transcript, and the
# benchmark ends with status 1.
#
#   --quick      N = 250 and 500, D = 2500 and 5000
#   --repeat N   rounds (default and at least 3)
#   --no-build   use the build as it is
#   --only data|search   one of the two measurements (the table then shows n/a for the other)
#   --displays FIRST-LAST   X displays to try (default KU_BENCH_DISPLAYS, else 67-68)
#   --sizes N1,N2   other sizes of the data update
#   --tools T,...   some of the data update's tools: ku nsiscf nsiscw msi xcopy calls nolist before
#                   (nolist is KUpdate without the medium's list, for the medium check; before is
#                   KU_BENCH_BEFORE; the table then shows n/a for the others)
#   --reuse-state   keep the prefix, the Wine server and what runs leave behind from run to run (as
#                   the benchmark did before it started every run afresh), to see what that changes
#
# Environment: KU_BENCH_BUILD (default build/ of the repository), KU_BENCH_ROOT (trees, prefix and
# results; default BUILD/bench; a tmpfs such as /dev/shm/kubench is recommended: on a virtual machine
# whose disk stalls now and then while it writes back, figures on disk move by a factor of two),
# KU_BENCH_DISPLAYS, KU_BENCH_WINEDEBUG (see below), KU_BENCH_EXE (another KUPDATE.EXE to measure; default BUILD/bin/KUPDATE.EXE),
# KU_BENCH_BUILD configured with -DKU_STEP_TIMES=ON gives a KUPDATE.EXE that adds up the time of each step
# of the data update: each of its runs leaves ROOT/steps/N-roundR-KUPDATE.tsv, and each run of the
# required calls ROOT/steps/N-roundR-calls.tsv with its two calls apart (the times of such a run carry
# the timers' own small cost).
# KU_BENCH_BEFORE (an earlier KUPDATE.EXE, run from the same medium as the tool `before` in the same
# rounds, for a before-and-after ratio within each round), KU_BENCH_CPUS (a taskset CPU list: every Wine process and the X
# server run there). Installs the packages it needs (the build's, and nsis, wixl, msitools, rsync).
# Prints a table and writes it to ROOT/results.md. Exit status 0 when every run completed and checked
# out (whether or not the targets are met), 1 otherwise.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${KU_BENCH_BUILD:-$repo/build}
root=${KU_BENCH_ROOT:-$build/bench}
displays=${KU_BENCH_DISPLAYS:-67-68}
quick=0 repeat=3 do_build=1 only= sizes_opt= tools_opt= reuse=0
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1 ;;
    --repeat) repeat=$2; shift ;;
    --no-build) do_build=0 ;;
    --only) only=$2; shift; case $only in data|search) ;; *) echo "run.sh: --only data or --only search" >&2; exit 2 ;; esac ;;
    --displays) displays=$2; shift ;;
    --sizes) sizes_opt=$2; shift ;;
    --tools) tools_opt=$2; shift ;;
    --reuse-state) reuse=1 ;;
    -h|--help) sed -n '2,/^set -euo/s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit 0 ;;
    *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
[[ $repeat =~ ^[0-9]+$ ]] || { echo "run.sh: --repeat takes a number" >&2; exit 2; }
[[ $displays =~ ^[0-9]+-[0-9]+$ ]] || { echo "run.sh: --displays FIRST-LAST, e.g. 251-259" >&2; exit 2; }
if [ $quick = 1 ]; then sizes=(250 500); dirsizes=(2500 5000); else sizes=(2500 5000); dirsizes=(25000 50000); fi
if [ -n "$sizes_opt" ]; then
  [[ $sizes_opt =~ ^[0-9]+,[0-9]+$ ]] || { echo "run.sh: --sizes N1,N2" >&2; exit 2; }
  sizes=("${sizes_opt%,*}" "${sizes_opt#*,}")
fi
data_tools=(ku nsiscf nsiscw msi xcopy calls nolist)
if [ -n "$tools_opt" ]; then
  IFS=, read -r -a data_tools <<<"$tools_opt"
  for t in "${data_tools[@]}"; do
    case $t in ku|nsiscf|nsiscw|msi|xcopy|calls|nolist|before) ;; *) echo "run.sh: unknown tool $t" >&2; exit 2 ;; esac
  done
fi
# Pinning every Wine process and the X server to the same CPUs (KU_BENCH_CPUS, a taskset list).
pin=()
[ -n "${KU_BENCH_CPUS:-}" ] && pin=(taskset -c "$KU_BENCH_CPUS")
rounds=$(( repeat > 3 ? repeat : 3 ))

# KU_BENCH_WINEDEBUG (e.g. +server) keeps every run's Wine transcript as ROOT/trace-NNN-MODE.log, to
# count the requests a tool makes per file; the times of such a run are the tracing's, not the tool's.
export WINEDEBUG=${KU_BENCH_WINEDEBUG:--all}
trace_n=0
# No Mono or Gecko prompts, no menu entries, and a crash ends the program instead of waiting in a debugger.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe,winedbg.exe=d"
unset DISPLAY

log() { echo "bench: $*" >&2; }
die() { echo "bench: $*" >&2; exit 1; }

# ------------------------------------------------------------------ packages and build

# The build's packages and the peers' (also with --no-build: the peers are built here).
"$repo/scripts/deps.sh" python3 rsync nsis wixl msitools

if [ $do_build = 1 ]; then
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
before_exe=${KU_BENCH_BEFORE:-}
[ -z "$before_exe" ] || [ -f "$before_exe" ] || die "KU_BENCH_BEFORE: no file $before_exe"
if [[ " $tools_opt " =~ before ]] && [ -z "$before_exe" ]; then die "the tool before needs KU_BENCH_BEFORE"; fi
kubench=$build/bin/kubench.exe
[ -f "$kubench" ] || kubench=$build/bench-tools/bin/kubench.exe
for f in "$exe" "$build/bin/KUSUPP.DLL" "$build/native/mkmedium" "$kubench" \
         "$build/bin/stubs/kstrvfw_3_7_0_0/KSTRVFW.exe" "$build/bin/stubs/vr_aux/VR_AUX.exe"; do
  [ -f "$f" ] || die "missing $f (run without --no-build)"
done

# ------------------------------------------------------------------ prefix and display

mkdir -p "$root/trees"
root=$(cd "$root" && pwd)
pristine=$root/prefix-pristine
prefix=$root/prefix
export WINEPREFIX=$prefix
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

# The prefix every run starts from, made once per Wine version and kept apart; the runs use a copy.
prefix_stamp="$(wine --version) setup 4"
if [ "$(cat "$pristine/.ku-bench-setup" 2>/dev/null)" != "$prefix_stamp" ]; then
  log "making the prefix $pristine"
  rm -rf "$pristine" "$prefix"
  (
    export WINEPREFIX=$pristine
    timeout -k 10 300 wineboot -i >"$root/wineboot.log" 2>&1 || die "wineboot failed, see $root/wineboot.log"
    timeout 60 wine reg add 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\KSTRVFW.EXE' /ve /d \
      'C:\Program Files\Kestroval\KSTRVFW.EXE' /f >"$root/reg.log" 2>&1 || die "cannot register the installation"
    # Without a window manager on the X display, Wine waits 2 s for every window it hides to be
    # confirmed withdrawn; unmanaged windows are hidden at once, as a desktop's window manager would
    # confirm it.
    timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$root/reg.log" 2>&1 ||
      die "cannot set up the X11 driver"
    timeout -k 10 120 wineserver -w || true
    # Wine's own fonts, which this Wine finds only in the prefix's Fonts folder.
    "$repo/scripts/wine-fonts.sh" "$pristine"
    # The drive search walks every drive: no Z: (all of Linux), and the user folders Wine links to
    # the home directory become plain folders, so C: is the prefix and nothing else.
    rm -f "$pristine/dosdevices/z:"
    while IFS= read -r -d '' link; do rm -f "$link"; mkdir -p "$link"; done \
      < <(find "$pristine/drive_c" -type l -print0)
  )
  echo "$prefix_stamp" >"$pristine/.ku-bench-setup"
fi

# fresh_state [LETTER=DIR]...: the prefix as first made, with a fresh Wine server (which reads the
# drive list when it starts) and these drives besides C:. What a run leaves behind (registry entries,
# an installed product, files in the temporary folders) is gone; C:\bench keeps the tools.
fresh_state() {
  if [ $reuse = 1 ] && [ -e "$dd/c:" ] && [ "${*:-}" = "${last_drives:-}" ]; then
    rm -rf "$work/xbackup" "$work"/result.txt "$work"/stamp-*.txt "$work"/msi.log
    return
  fi
  last_drives=${*:-}
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  timeout 60 wineserver -w >/dev/null 2>&1 || true
  rsync -a --delete --exclude=/drive_c/bench/ --exclude=/dosdevices/ "$pristine/" "$prefix/"
  mkdir -p "$dd" "$work"
  rm -f "$dd"/[a-z]:
  ln -s ../drive_c "$dd/c:"
  local drive
  for drive in "$@"; do ln -sfn "${drive#*=}" "$dd/${drive%%=*}:"; done
  rm -rf "$work/xbackup" "$work"/result.txt "$work"/stamp-*.txt "$work"/msi.log
}
fresh_state

# The display allocator the test command and the end-to-end runner use too (pinned like Wine when
# KU_BENCH_CPUS is set).
. "$repo/scripts/wine-env.sh"
ku_xvfb_start "$displays" 1024x768 "$root/xvfb.log" "" "${pin[@]}" || die "no free X display in :$displays"
XVFB_PID=$KU_XVFB_PID && export DISPLAY=$KU_DISPLAY

cp "$kubench" "$work/kubench.exe"
printf '@echo off\r\n' >"$work/empty.bat"
printf '@echo off\r\ndir /s /b C:\\ D:\\ E:\\ >NUL\r\n' >"$work/list-drives.bat"

# kubench MODE ARGS...: runs the driver inside the prefix and leaves its result in $work/result.txt;
# its transcript is $root/wine.log. On failure WHY says what went wrong.
kubench() {
  rm -f "$work/result.txt"
  (cd "$work" && "${pin[@]}" timeout -k 10 3600 wine 'C:\bench\kubench.exe' "$@" --out 'C:\bench\result.txt' \
     >"$root/wine.log" 2>&1) || true
  if [ -n "${KU_BENCH_WINEDEBUG:-}" ]; then
    trace_n=$((trace_n + 1))
    cp "$root/wine.log" "$root/trace-$(printf %03d $trace_n)-$1.log"
  fi
  if [ ! -f "$work/result.txt" ]; then WHY="kubench $1 left no result"; return 1; fi
  if [ "$(sed -n 1p "$work/result.txt")" != result=ok ]; then
    WHY="kubench $1 failed: $(sed -n 's/^failure=//p' "$work/result.txt")"
    return 1
  fi
  REPORTED_OK=1
}
value() { sed -n "s/^$1=//p" "$work/result.txt"; }
median() { tr ' ' '\n' | sed '/^$/d' | sort -g | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
# A number; a difference of two times may come out below zero.
num='function num(x) { return x ~ /^-?[0-9]+(\.[0-9]*)?$/ }'
ratio() { awk -v a="$1" -v b="$2" "$num"' BEGIN { if (num(a) && num(b) && b > 0) printf "%.2f", a / b; else print "n/a" }'; }
minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a - b }'; }

# ------------------------------------------------------------------ trees, media and the peers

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
  # Signed as the vendor signs a medium, with the throwaway key the default build trusts: an unsigned
  # one is asked about before the welcome dialog, which no run of the benchmark answers.
  "$build/native/mkmedium" sign --key "$repo/tests/keys/throwaway-test-medium-key.pem" "$2" >>"$2.log" 2>&1 ||
    die "mkmedium sign failed, see $2.log"
  # The medium builder keeps the program's file name; the medium's program is always KUPDATE.EXE.
  [ -f "$2/KUPDATE.EXE" ] || mv "$2/$(basename "$exe")" "$2/KUPDATE.EXE"
  # The earlier program beside it: the medium's list leaves the programs out.
  [ -z "$before_exe" ] || cp "$before_exe" "$2/KUBEFORE.EXE"
}

# The peer installers for N files from TREE, as C:\bench\nsis-copyfiles-N.exe, nsis-copyfilew-N.exe
# and peer-N.msi; made again when the tree or their generator changes.
peers() {  # N TREE
  local n=$1 tree=$2 dir=$root/peers-$1 stamp
  stamp="$tree_stamp $(md5sum "$repo/bench/make-peers.py" | cut -d' ' -f1)"
  if [ "$(cat "$dir/ready" 2>/dev/null)" != "$stamp" ]; then
    log "building the NSIS and Windows Installer packages for $n files"
    rm -rf "$dir" && mkdir -p "$dir"
    local b
    for b in copyfiles copyfilew; do
      python3 "$repo/bench/make-peers.py" nsis --data "$tree/new" --backup "$b" --out "$dir/$b.nsi" \
        --exe "nsis-$b.exe" >>"$dir/build.log" 2>&1 &&
        (cd "$dir" && makensis -V2 "$b.nsi") >>"$dir/build.log" 2>&1 || die "cannot build the NSIS installer, see $dir/build.log"
    done
    python3 "$repo/bench/make-peers.py" msi --data "$tree/new" --out-dir "$dir/msi" \
      --stamp 'C:\bench\kubench.exe stamp --out C:\bench\stamp-{}.txt' >>"$dir/build.log" 2>&1 ||
      die "cannot write the package source, see $dir/build.log"
    (
      cd "$dir/msi" && wixl -a x64 -o peer.msi peer.wxs &&
        msiinfo export peer.msi InstallExecuteSequence >InstallExecuteSequence.idt &&
        # MoveFiles where the standard sequence has it, the two stamps around the file phase.
        printf 'StampBegin\t\t3790\r\nMoveFiles\t\t3800\r\nStampEnd\t\t4010\r\n' >>InstallExecuteSequence.idt &&
        msibuild peer.msi -i InstallExecuteSequence.idt MoveFile.idt CustomAction.idt
    ) >>"$dir/build.log" 2>&1 || die "cannot build the Windows Installer package, see $dir/build.log"
    echo "$stamp" >"$dir/ready"
  fi
  cp "$dir/nsis-copyfiles.exe" "$work/nsis-copyfiles-$n.exe"
  cp "$dir/nsis-copyfilew.exe" "$work/nsis-copyfilew-$n.exe"
  cp "$dir/msi/peer.msi" "$work/peer-$n.msi"
}

# The installation before an update: Kestroval 3.7 with the sibling tool and the older data files.
reset_installation() {  # DATA_TREE [no-exe]
  rm -rf "$inst" "$work/xbackup"
  mkdir -p "$inst"
  [ "${2:-}" = no-exe ] || cp "$build/bin/stubs/kstrvfw_3_7_0_0/KSTRVFW.exe" "$inst/KSTRVFW.EXE"
  cp "$build/bin/stubs/vr_aux/VR_AUX.exe" "$inst/VR_AUX.EXE"
  cp -r "$1/old/data" "$inst/"
  echo "old notes" >"$inst/readme.txt"
  # Nothing of the runs before (their files, the prefix just restored, this installation) is still
  # waiting to be written when the tool starts: a tool that flushes its own file would otherwise wait
  # for all of that to reach the disk, and pay for whichever tool ran before it.
  sync
}

# After the update every medium file is installed, every replaced one saved in BACKUP00 and nothing
# else, and the user's own files are as they were.
check_update() {  # DATA_TREE N
  local tree=$1 n=$2 bad own
  bad=$(diff -rq "$tree/new/data" "$inst/data" 2>&1 | grep -v "^Only in $inst/data/[a-z/]*: mine[0-9]" || true)
  [ -z "$bad" ] || { WHY="installed data differ from the medium ($(echo "$bad" | wc -l) differences): $(echo "$bad" | head -3 | tr '\n' ' ')"; return 1; }
  bad=$(diff -rq "$tree/old/data" "$inst/BACKUP00/data" 2>&1 | grep -v "^Only in $tree/old/data/[a-z/]*: mine[0-9]" || true)
  [ -z "$bad" ] || { WHY="the backup differs from the old installation: $(echo "$bad" | head -3 | tr '\n' ' ')"; return 1; }
  [ "$(find "$inst/BACKUP00/data" -type f | wc -l)" = "$n" ] || { WHY="the backup does not hold exactly $n files"; return 1; }
  while IFS= read -r own; do
    cmp -s "$tree/old/data/$own" "$inst/data/$own" || { WHY="the user's own file data/$own was changed"; return 1; }
  done < <(cd "$tree/old/data" && find . -name 'mine[0-9]*' -type f)
}

check_xcopy() {  # DATA_TREE
  diff -rq "$1/new/data" "$work/xbackup/data" >/dev/null &&
    [ -z "$(diff -rq "$1/new/data" "$inst/data" | grep -v ': mine[0-9]' || true)" ] ||
    { WHY="xcopy did not copy the tree"; return 1; }
}

# ------------------------------------------------------------------ the steps

# Each step runs one tool once from a fresh state and checks the result; it sets T (seconds) and the
# memory WS and PRIV (KB), or WHY on failure. $n, $tree and $d are the size being measured.
mem_from_result() { WS=$(value peak_working_set_kb) PRIV=$(value peak_private_kb); }

step_ku() { ku_run 'D:\KUPDATE.EXE'; }
step_before() { ku_run 'D:\KUBEFORE.EXE'; }
ku_run() {  # EXE
  reset_installation "$tree"
  kubench update --exe "$1" --success "$success_text" || return 1
  T=$(value update_seconds); mem_from_result
  [ "$1" = 'D:\KUPDATE.EXE' ] && R[agree,$n,$round]=$(value to_agreement_seconds)
  # A build with step times (cmake -DKU_STEP_TIMES=ON) leaves its sums in the prefix's temporary folder.
  local steps
  steps=$(find "$WINEPREFIX/drive_c/users" -name kupdate-steps.txt 2>/dev/null | head -1)
  if [ -n "$steps" ]; then
    mkdir -p "$root/steps"
    mv "$steps" "$root/steps/$n-round$round-$(basename "${1//\\//}" .EXE).tsv"
  fi
  check_update "$tree" "$n"
}
# KUpdate on the same medium with its list moved aside: no medium check, the rest as before. Its
# figure is the time from the click on Install to the agreement.
step_nolist() {
  local sum=$root/medium-$n/MEDIUM.SUM rc=0
  reset_installation "$tree"
  mv "$sum" "$sum.aside"
  kubench update --exe 'D:\KUPDATE.EXE' --success "$success_text" && check_update "$tree" "$n" || rc=1
  mv "$sum.aside" "$sum"
  [ $rc = 0 ] || return 1
  T=$(value to_agreement_seconds); mem_from_result
}
nsis_step() {  # VARIANT
  reset_installation "$tree"
  kubench time --cmd "C:\\bench\\nsis-$1-$n.exe" || return 1
  T=$(value seconds); mem_from_result
  check_update "$tree" "$n"
}
step_nsiscf() { nsis_step copyfiles; }
step_nsiscw() { nsis_step copyfilew; }
step_msi() {
  reset_installation "$tree"
  kubench time --cmd "msiexec.exe /i C:\\bench\\peer-$n.msi /qn /l C:\\bench\\msi.log" || return 1
  T=$(value seconds); mem_from_result
  local begin end
  begin=$(sed -n 's/^clock=//p' "$work/stamp-begin.txt" 2>/dev/null) end=$(sed -n 's/^clock=//p' "$work/stamp-end.txt" 2>/dev/null)
  [ -n "$begin" ] && [ -n "$end" ] || { WHY="the package's file phase left no stamps"; return 1; }
  R[msifile,$n,$round]=$(minus "$end" "$begin")
  check_update "$tree" "$n"
}
step_xcopy() {
  reset_installation "$tree"
  kubench time --cmd 'xcopy.exe /e /i /y /q F:\data C:\bench\xbackup\data' \
               --cmd2 'xcopy.exe /e /i /y /q F:\data "C:\Program Files\Kestroval\data"' || return 1
  T=$(value seconds); mem_from_result
  check_xcopy "$tree"
}
step_calls() {
  reset_installation "$tree"
  mkdir -p "$inst/BACKUP00"
  kubench install-floor --medium 'D:\' --inst 'C:\Program Files\Kestroval\' \
    --backup 'C:\Program Files\Kestroval\BACKUP00\' || return 1
  T=$(value install_floor_seconds); mem_from_result
  mkdir -p "$root/steps"
  printf 'call\tseconds\nCopyFileW\t%s\nVerInstallFileA\t%s\n' "$(value copy_call_seconds)" "$(value install_call_seconds)" \
    >"$root/steps/$n-round$round-calls.tsv"
  check_update "$tree" "$n"
}
step_search() {
  reset_installation "$small" no-exe
  kubench search --exe 'D:\KUPDATE.EXE' --notfound "$notfound_text" || return 1
  T=$(value search_seconds); mem_from_result
}
step_walk() {
  kubench walk --name KSTRVFW.EXE || return 1
  [ "$(value drives)" = "C: D: E: " ] || { WHY="the walk saw the drives $(value drives)"; return 1; }
  T=$(value walk_seconds)
}
step_dir() {
  kubench time --cmd 'cmd.exe /c C:\bench\list-drives.bat' || return 1
  T=$(minus "$(value seconds)" "$cmd_start"); mem_from_result
}

# ------------------------------------------------------------------ rounds

status=0
declare -A R
KEPT=()
DRIVES=()
success_text=$(sed -n 's/^resSUCCESS=.*|1//p' "$repo/medium/template/kupdata.eng" | tr -d '\r')
[ -n "$success_text" ] || die "no resSUCCESS text in medium/template/kupdata.eng"
# A search that finds nothing in an installation without the program ends in this question.
notfound_text=$(sed -n 's/^resNOAPPFOUND=\(.*\)|1.*/\1/p' "$repo/medium/template/kupdata.eng" | tr -d '\r')
[ -n "$notfound_text" ] || die "no resNOAPPFOUND text in medium/template/kupdata.eng"

# A run that failed or did not check out, kept as it ended: the installation, the driver's result,
# Wine's transcript and the package's log.
keep_run() {  # NAME WHY
  local dir
  dir=$root/kept/$(date -u +%Y%m%d-%H%M%S)-$1
  mkdir -p "$dir"
  [ -d "$inst" ] && mv "$inst" "$dir/installation"
  [ -d "$work/xbackup" ] && mv "$work/xbackup" "$dir/xbackup"
  local f
  for f in "$root/wine.log" "$work/result.txt" "$work/msi.log" "$work"/stamp-*.txt; do
    [ -f "$f" ] && cp "$f" "$dir/"
  done
  echo "$2" >"$dir/why.txt"
  KEPT+=("$1: $2 (kept in $dir)")
  log "!!! $1 FAILED: $2"
  log "!!! the run is kept in $dir"
}

# measure SIZE TOOL...: every round runs each TOOL once from a fresh state with the drives in
# DRIVES, the order moving by one from round to round so that no tool always follows the same one.
measure() {
  local size=$1 i k tool
  shift
  local tools=("$@")
  k=${#tools[@]}
  for round in $(seq "$rounds"); do
    for i in $(seq 0 $((k - 1))); do
      tool=${tools[$(( (i + round - 1) % k ))]}
      T="" WS="" PRIV="" WHY="" REPORTED_OK=0
      fresh_state "${DRIVES[@]}"
      if "step_$tool" && [ -n "$T" ]; then
        R[$tool,$size,$round]=$T
        [ -n "$WS" ] && R[ws,$tool,$size,$round]=$WS R[priv,$tool,$size,$round]=$PRIV
        log "round $round, $size: $tool ${T}s"
      else
        R[$tool,$size,$round]=FAIL
        [ "$tool" = msi ] && R[msifile,$size,$round]=FAIL
        status=1
        # The worst case: the tool said it was done, and the files say otherwise.
        [ $REPORTED_OK = 1 ] && WHY="REPORTED SUCCESS, but ${WHY:-left no time}"
        keep_run "$tool-$size-round$round" "${WHY:-no time}"
      fi
    done
  done
}

fresh_state
kubench time --cmd 'cmd.exe /c C:\bench\empty.bat' --repeat 5 || die "cannot time cmd.exe: $WHY"
cmd_start=$(value seconds | median)
log "cmd.exe start-up: ${cmd_start}s (subtracted from dir /s /b)"
kubench floor || die "cannot measure the memory floor: $WHY"
floor_ws=$(value floor_peak_working_set_kb) floor_priv=$(value floor_peak_private_kb)
load_start=$(cut -d' ' -f1-3 /proc/loadavg)

for n in "${sizes[@]}"; do
  [ "$only" = search ] && continue
  tree=$(data_tree "$n")
  medium "$tree/new" "$root/medium-$n"
  [[ " ${data_tools[*]} " =~ \ (nsiscf|nsiscw|msi)\  ]] && peers "$n" "$tree"
  R[bytes_$n]=$(du -sb "$tree/new/data" | cut -f1)
  R[medium_bytes_$n]=$(( $(du -sb "$root/medium-$n" | cut -f1) - $(stat -c %s "$root/medium-$n"/KU*.EXE "$root/medium-$n/KUSUPP.DLL" | paste -sd+ | bc) ))
  DRIVES=(d="$root/medium-$n" f="$tree/new")
  measure "$n" "${data_tools[@]}"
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
  R[walked_$d]=$(find "$pristine/drive_c/" "$root/medium-empty/" "$tree/" -type d | wc -l)
  DRIVES=(d="$root/medium-empty" e="$tree")
  measure "$d" search walk dir
done
load_end=$(cut -d' ' -f1-3 /proc/loadavg)

# ------------------------------------------------------------------ figures

# med KEY SIZE: the median over the rounds, FAIL when a round failed, n/a when not measured.
med() {
  local v all=""
  for r in $(seq "$rounds"); do
    v=${R[$1,$2,$r]:-}
    [ -z "$v" ] && { echo n/a; return; }
    [ "$v" = FAIL ] && { echo FAIL; return; }
    all+="$v "
  done
  echo "$all" | median
}
# range KEY SIZE: "lowest-highest" over the rounds.
range() {
  local all="" r
  for r in $(seq "$rounds"); do all+="${R[$1,$2,$r]:-x} "; done
  echo "$all" | tr ' ' '\n' | sed '/^$/d' | awk "$num"'{ if (!num($1)) bad = 1; v[NR] = $1 }
    END { if (bad || !NR) { print ""; exit } lo = hi = v[1]; for (i = 2; i <= NR; i++) { if (v[i] < lo) lo = v[i]; if (v[i] > hi) hi = v[i] }
          printf "%.2f-%.2f", lo, hi }'
}
# rratio A B SIZE: the ratio A/B within each round; prints "median lowest highest" or "n/a".
rratio() {
  local list="" r a b
  for r in $(seq "$rounds"); do
    a=${R[$1,$3,$r]:-} b=${R[$2,$3,$r]:-}
    list+="$(ratio "$a" "$b") "
  done
  echo "$list" | tr ' ' '\n' | sed '/^$/d' | sort -g | awk "$num"'{ if (!num($1)) bad = 1; v[NR] = $1 }
    END { if (bad || !NR) { print "n/a"; exit }
          m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f %.2f %.2f", m, v[1], v[NR] }'
}
# fill_check SIZE: the medium check's cost in each round, KUpdate's time to the agreement less the
# same without the list.
fill_check() {
  local r
  for r in $(seq "$rounds"); do
    R[check,$1,$r]=$(awk -v a="${R[agree,$1,$r]:-}" -v b="${R[nolist,$1,$r]:-}" "$num"' BEGIN { if (num(a) && num(b)) printf "%.3f", a - b; else print "n/a" }')
  done
}
# rshare SIZE: the check's cost as a share of the same round's data update; "median lowest highest".
rshare() {
  local list="" r
  for r in $(seq "$rounds"); do
    list+="$(awk -v c="${R[check,$1,$r]:-}" -v u="${R[ku,$1,$r]:-}" "$num"' BEGIN { if (num(c) && num(u) && u > 0) printf "%.4f", c / u; else print "n/a" }') "
  done
  echo "$list" | tr ' ' '\n' | sed '/^$/d' | sort -g | awk "$num"'{ if (!num($1)) bad = 1; v[NR] = $1 }
    END { if (bad || !NR) { print "n/a"; exit }
          m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.4f %.4f %.4f", m, v[1], v[NR] }'
}
show_ratio() {  # "median lowest highest" -> "1.23 (1.20-1.25)"
  [ "$1" = n/a ] && { echo n/a; return; }
  set -- $1; echo "$1 ($2-$3)"
}
secs() {  # KEY SIZE -> "12.34 s (12.1-12.6)"
  local m; m=$(med "$1" "$2")
  case $m in n/a|FAIL) echo "$m" ;; *) printf '%.2f s (%s)' "$m" "$(range "$1" "$2")" ;; esac
}
peak() {  # ws|priv TOOL SIZE: the largest over the rounds
  local best="" r v
  for r in $(seq "$rounds"); do
    v=${R[$1,$2,$3,$r]:-}
    [ -n "$v" ] && { [ -z "$best" ] || [ "$v" -gt "$best" ]; } && best=$v
  done
  echo "$best"
}
mb() { awk -v k="$1" 'BEGIN { if (k == "") print "n/a"; else printf "%.1f MB", k / 1024 }'; }
growth() { awk -v a="$1" -v b="$2" -v k="$3" "$num"' BEGIN { if (num(a) && num(b) && a > 0 && b > 0) printf "%.2f (linear %.2f)", b / a, k; else print "n/a" }'; }
first_of() { set -- $1; echo "$1"; }

n1=${sizes[0]} n2=${sizes[1]} d1=${dirsizes[0]} d2=${dirsizes[1]}
fill_check "$n1"; fill_check "$n2"
declare -A NAME=(
  [ku]="KUpdate, accept click to success message"
  [nsiscf]="NSIS installer, backup by CopyFiles"
  [nsiscw]="NSIS installer, backup by CopyFileW (System plug-in)"
  [msi]="Windows Installer package, whole msiexec run"
  [msifile]="Windows Installer package, file phase (MoveFiles to InstallFiles)"
  [xcopy]="xcopy /e twice"
  [calls]="The required calls alone (CopyFileW + VerInstallFileA per file)"
  [before]="KUpdate before the change (KU_BENCH_BEFORE)"
)
target_line() {  # SIZE
  local calls cf
  calls=$(rratio ku calls "$1") cf=$(rratio ku nsiscf "$1")
  # In every round: the highest ratio of the rounds. From 20,000 files on, the calls' own growth leaves
  # KUpdate's part a smaller share, and the bound is 1.1.
  local c1 c2 bound=1.2
  [ "$1" -ge 20000 ] && bound=1.1
  c1=$(set -- $calls; echo "${3:-n/a}") c2=$(set -- $cf; echo "${3:-n/a}")
  printf '| %s files | %s: %s | %s: %s |\n' "$1" "$(show_ratio "$calls")" \
    "$(awk -v r="$c1" -v b="$bound" 'BEGIN { if (r == "n/a") print "n/a"; else print (r <= b) ? "met in every round (at most " b ")" : "missed (at most " b ")" }')" \
    "$(show_ratio "$cf")" \
    "$(awk -v r="$c2" 'BEGIN { if (r == "n/a") print "n/a"; else print (r <= 0.9) ? "met in every round (at most 0.9)" : "missed (at most 0.9)" }')"
}
{
  if [ "$only" != search ]; then
    echo "Data update, backup on: $n1 files ($(awk -v b="${R[bytes_$n1]:-0}" 'BEGIN{printf "%.1f", b/1048576}') MB expanded) and $n2 files ($(awk -v b="${R[bytes_$n2]:-0}" 'BEGIN{printf "%.1f", b/1048576}') MB). Median (lowest-highest) of $rounds rounds; \"x calls\" is the median of the ratios to the required calls alone within each round."
    echo
    echo "| Tool | $n1 files | x calls | $n2 files | x calls | $n1 -> $n2 | Peak working set / private, $n2 files |"
    echo "|---|---|---|---|---|---|---|"
    for t in ku nsiscf nsiscw msifile msi xcopy calls $([ -n "$before_exe" ] && echo before); do
      mt=$t; [ $t = msifile ] && mt=msi
      printf '| %s | %s | %s | %s | %s | %s | %s |\n' "${NAME[$t]}" \
        "$(secs $t "$n1")" "$(show_ratio "$(rratio $t calls "$n1")")" \
        "$(secs $t "$n2")" "$(show_ratio "$(rratio $t calls "$n2")")" \
        "$(growth "$(med $t "$n1")" "$(med $t "$n2")" "$(ratio "$n2" "$n1")")" \
        "$([ $t = msifile ] && echo "(the same process)" || echo "$(mb "$(peak ws $mt "$n2")") / $(mb "$(peak priv $mt "$n2")")")"
    done
    echo
    echo "| KUpdate against the target | KUpdate / required calls (at most 1.2; 1.1 from 20,000 files) | KUpdate / NSIS with CopyFiles (at most 0.9) |"
    echo "|---|---|---|"
    target_line "$n1"
    target_line "$n2"
    echo
    echo "| KUpdate / | $n1 files | $n2 files |"
    echo "|---|---|---|"
    for t in nsiscw msifile msi xcopy $([ -n "$before_exe" ] && echo before); do
      echo "| ${NAME[$t]} | $(show_ratio "$(rratio ku $t "$n1")") | $(show_ratio "$(rratio ku $t "$n2")") |"
    done
    echo
    echo "| Medium check (MEDIUM.SUM), before the backup | Medium read | Install to agreement, with the list | Without the list | The check's cost | Share of the data update (target at most 10%) |"
    echo "|---|---|---|---|---|---|"
    for s in "$n1" "$n2"; do
      sh=$(rshare "$s")
      printf '| %s files | %s | %s | %s | %s | %s |\n' "$s" \
        "$(awk -v b="${R[medium_bytes_$s]:-0}" 'BEGIN { printf "%.1f MB", b / 1048576 }')" \
        "$(secs agree "$s")" "$(secs nolist "$s")" "$(secs check "$s")" \
        "$(awk -v v="$sh" 'BEGIN { if (v == "n/a") print "n/a"; else { split(v, a, " "); printf "%.1f%% (%.1f-%.1f), %s", 100 * a[1], 100 * a[2], 100 * a[3], (a[1] <= 0.10) ? "met" : "missed" } }')"
    done
    echo
  fi
  if [ "$only" != data ]; then
    echo "| Drive search, nothing found | KUpdate | dir /s /b C:\\ D:\\ E:\\ | KUpdate / dir (target 1.5) | The two directory searches per directory alone |"
    echo "|---|---|---|---|---|"
    for d in "$d1" "$d2"; do
      echo "| $d dirs on E:, ${R[walked_$d]:-n/a} walked | $(secs search "$d") | $(secs dir "$d") | $(show_ratio "$(rratio search dir "$d")") | $(secs walk "$d"), KUpdate / walk $(show_ratio "$(rratio search walk "$d")") |"
    done
    echo "| Growth, $d1 -> $d2 dirs | $(growth "$(med search "$d1")" "$(med search "$d2")" "$(ratio "${R[walked_$d2]:-n/a}" "${R[walked_$d1]:-n/a}")") | $(growth "$(med dir "$d1")" "$(med dir "$d2")" "$(ratio "${R[walked_$d2]:-n/a}" "${R[walked_$d1]:-n/a}")") | | $(growth "$(med walk "$d1")" "$(med walk "$d2")" "$(ratio "${R[walked_$d2]:-n/a}" "${R[walked_$d1]:-n/a}")") |"
    echo
    echo "Peak memory of KUPDATE.EXE in the drive search of $d2 dirs: $(mb "$(peak ws search "$d2")") working set, $(mb "$(peak priv search "$d2")") private."
    echo
  fi
  if [ "$only" != search ]; then
    # Memory that grows with the medium shows only when both sizes stand side by side.
    for t in ku before calls; do
      [ -n "$(peak priv $t "$n1")$(peak priv $t "$n2")" ] || continue
      echo "Peak memory of ${NAME[$t]%%,*}: $(mb "$(peak ws $t "$n1")") working set, $(mb "$(peak priv $t "$n1")") private at $n1 files; $(mb "$(peak ws $t "$n2")") and $(mb "$(peak priv $t "$n2")") at $n2 files."
      echo
    done
  fi
  echo "A window program doing nothing, with KUPDATE.EXE's system libraries (Wine's floor): $(mb "$floor_ws") working set, $(mb "$floor_priv") private."
  echo
  echo "Commit $(git -C "$repo" rev-parse --short HEAD 2>/dev/null || echo unknown)$(git -C "$repo" diff --quiet HEAD 2>/dev/null || echo ' with changes')$([ -n "${KU_BENCH_EXE:-}" ] && echo " (program: $exe)"), Wine $(wine --version | sed 's/^wine-//'), $(nproc) CPUs, load average $load_start at the start and $load_end at the end, $(date -u '+%Y-%m-%d %H:%M UTC'), files on $(df -T "$root" | awk 'NR == 2 { print $2 }'); $rounds rounds$([ $reuse = 1 ] && echo ", state reused from run to run")$([ -n "${KU_BENCH_CPUS:-}" ] && echo ", Wine and the X server on CPUs $KU_BENCH_CPUS")."
  if [ ${#KEPT[@]} -gt 0 ]; then
    echo
    echo "**FAILED RUNS** (kept with their installation and transcript):"
    for k in "${KEPT[@]}"; do echo "- $k"; done
  fi
} >"$root/results.md"
echo
cat "$root/results.md"
if [ ${#KEPT[@]} -gt 0 ]; then
  log "!!! ${#KEPT[@]} run(s) failed or did not check out; see the list above and $root/kept/"
fi
exit $status
