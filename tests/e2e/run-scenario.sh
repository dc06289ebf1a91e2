#!/usr/bin/env bash
# Runs one row of scenarios.txt: builds an update medium, makes a fresh Wine prefix with the medium as
# drive D: (and no Z: drive), starts an Xvfb display of its own, runs kudrive.exe under a hard timeout
# and removes everything it started. Exit status 0 when the row's expectation is met, 1 otherwise.
#
#   run-scenario.sh NAME [options]
#   run-scenario.sh --list
#   run-scenario.sh --prepare-template [--bin DIR]   (the template prefix of DIR's build)
#
# Options:
#   --bin DIR          build output holding kudrive.exe, KUPDATE.EXE, KUSUPP.DLL, mkmedium
#                      (default: $KU_E2E_BIN, else build/bin of this source tree); its parent, the
#                      build directory, holds the runs unless KU_E2E_ROOT is set
#   --exe PATH         program under test (default: DIR/KUPDATE.EXE); it goes onto the medium as KUPDATE.EXE
#   --dll PATH         support library for the medium (default: DIR/KUSUPP.DLL when it exists)
#   --template DIR     medium template (default: medium/template of the source tree)
#   --data DIR         data tree for the medium builder (default: medium/data when it exists, else empty)
#   --builder KIND     auto (mkmedium when built, else copy), mkmedium, or copy: a plain copy of the
#                      template in which UTF-8 language files are written as UTF-16LE with BOM (by
#                      `mkmedium text`: every edit of the medium's files is the medium builder's)
#   --out DIR          where the transcript and logs of the run go (default: KU_E2E_ROOT/results/NAME)
#   --screenshots DIR  take a PNG at every snap point of the scenario
#   --desktop          run inside `wine explorer /desktop=ku,WxH` so that title bars are drawn
#   --keep             keep the run's prefix and medium (their path is printed)
#
# The row's set-up steps are listed at the top of scenarios.txt. Besides the medium's files they can add
# drives and network shares to the prefix, the stub executables (C:\e2e\stubs\NAME\) and generated
# data files. With mkmedium, C:\e2e\source-data\ holds the data tree before compression. dpi=N sets the
# prefix's resolution, screen=WxH the display's size, font=NAME installs one of Wine's own fonts, keymap=LAYOUT the display's keyboard layout. With xdotool installed, scenarios
# can press real keys on the run's display (Context::XKeys). Every run has a link agent that makes Unix
# symbolic links, hard links and moves in the prefix or on the medium when the scenario asks
# (Context::Unix; its operations are in tests/e2e/README.md).
#
# A row whose set-up cannot be made on this machine (smalldrive= without the right to mount) is skipped:
# the reason is printed and the exit status is 77.
#
# Environment: KU_E2E_ROOT (default wine-e2e in the build directory, the parent of --bin) holds the
# template prefix and the runs; KU_E2E_DISPLAYS (default 71-79) the X displays runs may take, shared
# with the test command and the benchmark through scripts/wine-env.sh; KU_E2E_SCREEN (default 1024x768);
# KU_MKMEDIUM a medium builder to use instead of the build's.
set -u -o pipefail
ORIGINAL_ARGS=("$@")

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SRC=$(cd "$HERE/../.." && pwd)
TABLE=$HERE/scenarios.txt
# shellcheck source=../../scripts/wine-env.sh
. "$SRC/scripts/wine-env.sh"
ROOT=""  # once the options are read: it belongs to the build of --bin
DISPLAYS=${KU_E2E_DISPLAYS:-71-79}
SCREEN=${KU_E2E_SCREEN:-1024x768}
# Only Wine's errors, which a failed run prints (a display driver that did not load, a crash).
export WINEDEBUG=-all,err+all
# No prompts for Mono or Gecko, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
unset DISPLAY

die() {
    echo "run-scenario: $*" >&2
    exit 1
}

SKIP_STATUS=77
skip_row() {
    echo "run-scenario: SKIPPED ${NAME:-}: $*"
    exit $SKIP_STATUS
}

# ------------------------------------------------------------------ the table

# Prints the row's fields separated by the unit separator (empty fields must not merge as tabs would):
# scenario, mode, timeout, expect, medium steps, arguments.
table_row() {
    awk -F'|' -v want="$1" '
        /^[a-z]/ {
            for (i = 1; i <= NF; i++) { gsub(/^[ \t]+|[ \t]+$/, "", $i) }
            if ($1 == want) { print $2 "\037" $3 "\037" $4 "\037" $5 "\037" $6 "\037" $7; found = 1; exit }
        }
        END { exit found ? 0 : 1 }' "$TABLE"
}

list_rows() {
    awk -F'|' '/^[a-z]/ { gsub(/[ \t]+/, "", $1); gsub(/[ \t]+/, "", $3); print $1 "\t" $3 }' "$TABLE"
}

# ------------------------------------------------------------------ the template prefix

# One initialised prefix, made once and copied for every run; rebuilt when missing or made by another
# Wine version. Parallel runs wait for the one that builds it.
ensure_template() {
    mkdir -p "$ROOT"
    local lock
    exec {lock}>"$ROOT/template.lock"
    flock -w 600 "$lock" || die "timed out waiting for $ROOT/template.lock"
    local want have=""
    want=$(ku_wine_stamp)
    [ -f "$ROOT/template/.ku-e2e-wine" ] && have=$(cat "$ROOT/template/.ku-e2e-wine")
    if [ "$have" != "$want" ] || [ ! -f "$ROOT/template/system.reg" ]; then
        echo "run-scenario: building the template prefix $ROOT/template ($want)"
        rm -rf "$ROOT/template" "$ROOT/template.new"
        if ! ku_wine_init "$ROOT/template.new" "$ROOT/template.log"; then
            rm -rf "$ROOT/template.new"
            die "wineboot failed, see $ROOT/template.log"
        fi
        rm -f "$ROOT/template.new/dosdevices/z:"
        echo "$want" >"$ROOT/template.new/.ku-e2e-wine"
        mv "$ROOT/template.new" "$ROOT/template"
    fi
    flock -u "$lock"
    exec {lock}>&-
}

# Runs whose runner died without cleaning up (killed from outside) leave a wineserver, an Xvfb and their
# directory behind; the next run clears them.
sweep_stale_runs() {
    local dir pid
    for dir in "$ROOT"/runs/*/; do
        [ -f "$dir/owner.pid" ] || continue
        pid=$(cat "$dir/owner.pid")
        kill -0 "$pid" 2>/dev/null && continue
        [ -d "$dir/prefix" ] && WINEPREFIX="${dir%/}/prefix" timeout 20 wineserver -k >/dev/null 2>&1
        [ -f "$dir/xvfb.pid" ] && kill "$(cat "$dir/xvfb.pid")" 2>/dev/null
        unmount_small_drives "${dir%/}"
        [ -f "$dir/keep" ] || rm -rf "$dir"
    done
}

# ------------------------------------------------------------------ display

XVFB_PID=""
DISP=""

# The first free display of the range, by the allocator all the project's scripts share.
start_xvfb() {
    ku_xvfb_start "$DISPLAYS" "$SCREEN" "$RUN/xvfb.log" "$RUN/xvfb.pid" || die "no free X display in :$DISPLAYS"
    XVFB_PID=$KU_XVFB_PID
    DISP=$KU_DISPLAY
}

# ------------------------------------------------------------------ the medium

find_medium_file() {
    find "$MEDIUM" -maxdepth 1 -type f -iname "$1" | head -n 1
}

build_medium_copy() {
    mkdir -p "$MEDIUM"
    cp -a "$TEMPLATE"/. "$MEDIUM"/
    local f
    local texts=()
    for f in "$MEDIUM"/kupdata.*; do
        [ -f "$f" ] && texts+=("$f")
    done
    [ ${#texts[@]} = 0 ] || medium_tool text "${texts[@]}" || die "mkmedium text failed, see $OUT/mkmedium.log"
    cp "$EXE" "$MEDIUM/KUPDATE.EXE"
    [ -n "$DLL" ] && cp "$DLL" "$MEDIUM/KUSUPP.DLL"
    return 0
}

# mkmedium is either a native tool or a Windows one; the Windows one runs in the run's prefix, where
# drive W: holds links to its inputs (no folder is passed as a drive root: an empty root lists as missing).
build_medium_mkmedium() {
    local tool=$1 data=$DATA
    if [ -z "$data" ]; then
        data=$RUN/empty-data
        mkdir -p "$data"
    fi
    mkdir -p "$MEDIUM"
    if [[ "$tool" != *.exe ]]; then
        "$tool" --template "$TEMPLATE" --data "$data" --exe "$EXE" ${DLL:+--dll "$DLL"} --out "$MEDIUM" \
            >"$OUT/mkmedium.log" 2>&1 || die "mkmedium failed, see $OUT/mkmedium.log"
    else
        local work=$RUN/mkmedium tools=$PREFIX/drive_c/e2e/tools
        mkdir -p "$tools" "$work/exe"
        cp "$tool" "$tools/"
        cp "$EXE" "$work/exe/KUPDATE.EXE"
        [ -n "$DLL" ] && cp "$DLL" "$work/exe/KUSUPP.DLL"
        ln -sfn "$TEMPLATE" "$work/template"
        ln -sfn "$data" "$work/data"
        ln -sfn "$MEDIUM" "$work/medium"
        ln -sfn "$work" "$PREFIX/dosdevices/w:"
        (cd "$tools" && WINEPREFIX=$PREFIX timeout -k 5 180 wine "C:\\e2e\\tools\\$(basename "$tool")" \
            --template 'W:\template' --data 'W:\data' --exe 'W:\exe\KUPDATE.EXE' ${DLL:+--dll 'W:\exe\KUSUPP.DLL'} \
            --out 'W:\medium' >"$OUT/mkmedium.log" 2>&1)
        local rc=$?
        rm -f "$PREFIX/dosdevices/w:"
        [ $rc -eq 0 ] || die "mkmedium.exe failed ($rc), see $OUT/mkmedium.log"
    fi
    if [ -z "$(find_medium_file KUPDATE.EXE)" ]; then
        cp "$EXE" "$MEDIUM/KUPDATE.EXE"
    fi
}

# Runs a subcommand of the medium builder (TOOL) on files of the medium, given as paths under $MEDIUM.
# The Windows tool runs in the run's prefix, where drive W: holds a link to the medium (no folder is
# passed as a drive root: an empty root lists as missing).
medium_tool() {
    if [[ "$TOOL" != *.exe ]]; then
        "$TOOL" "$@" >>"$OUT/mkmedium.log" 2>&1
        return
    fi
    local arg rel args=() tools=$PREFIX/drive_c/e2e/tools
    for arg in "$@"; do
        if [ "$arg" = "$MEDIUM" ] || [[ "$arg" == "$MEDIUM"/* ]]; then
            rel=${arg#"$MEDIUM"}
            arg="W:\\medium${rel//\//\\}"
        fi
        args+=("$arg")
    done
    mkdir -p "$tools" "$RUN/mkmedium"
    [ -f "$tools/$(basename "$TOOL")" ] || cp "$TOOL" "$tools/"
    ln -sfn "$MEDIUM" "$RUN/mkmedium/medium"
    ln -sfn "$RUN/mkmedium" "$PREFIX/dosdevices/w:"
    (cd "$tools" && WINEPREFIX=$PREFIX timeout -k 5 120 wine "C:\\e2e\\tools\\$(basename "$TOOL")" "${args[@]}" \
        >>"$OUT/mkmedium.log" 2>&1)
    local rc=$?
    rm -f "$PREFIX/dosdevices/w:"
    return $rc
}

# Edits [SECTION] of an INI file of the medium in the encoding and line ends it has.
#   ini_edit FILE SECTION del KEY    |    ini_edit FILE SECTION set KEY VALUE
ini_edit() {
    medium_tool ini "$1" "$3" "$2" "${@:4}" || die "cannot edit $1, see $OUT/mkmedium.log"
}

# Steps that change the data tree the medium is built from: gen=DIR/NAME.EXT:COUNT adds COUNT small files
# NAME0001.EXT ... to DIR. They work on a copy of the data tree, which then takes its place.
prepare_data_steps() {
    local step target count dir base ext i
    for step in $1; do
        [[ $step == gen=* ]] || continue
        if [ "$DATA" != "$RUN/data" ]; then
            mkdir -p "$RUN/data"
            [ -n "$DATA" ] && cp -a "$DATA"/. "$RUN/data"/
            DATA=$RUN/data
        fi
        target=${step#gen=}
        count=${target##*:}
        target=${target%:*}
        [[ $count =~ ^[0-9]+$ ]] || die "gen step $step: the count is not a number"
        dir=$DATA/$(dirname "$target")
        base=$(basename "$target")
        ext=${base##*.}
        base=${base%.*}
        mkdir -p "$dir"
        for i in $(seq -f '%04g' 1 "$count"); do
            printf 'generated file %s of %s\r\n%0960d\r\n' "$i" "$count" "$((10#$i))" >"$dir/$base$i.$ext"
        done
    done
}

# A folder of the run made into a drive (letter) or a network share (server/share) of the prefix.
make_drive() {
    local letter=${1,,}
    [[ $letter =~ ^[e-y]$ ]] || die "drive step: $1 is no free drive letter (C: is the system, D: the medium)"
    mkdir -p "$RUN/drive-$letter"
    ln -sfn "$RUN/drive-$letter" "$PREFIX/dosdevices/$letter:"
}

make_share() {
    local name=${1,,} server share
    server=${name%%/*}
    share=${name#*/}
    [ -n "$server" ] && [ -n "$share" ] && [ "$server" != "$name" ] || die "share step: $1 is not SERVER/SHARE"
    mkdir -p "$RUN/share-$server-$share/tmp" "$PREFIX/dosdevices/unc/$server"
    ln -sfn "$RUN/share-$server-$share" "$PREFIX/dosdevices/unc/$server/$share"
}

# Set by the steps that change the medium's files after its build.
MEDIUM_EDITED=0

# smalldrive=L:SIZE: a file system of its own as drive L:, SIZE large (tmpfs: 2m, 1500k), for runs that
# fill a disk. Mounting needs root and a system that allows it; where it cannot be had the row is skipped.
# The mounts live in the run's directory as small-L, so that a run killed from outside leaves them where
# the next run's sweep finds them.
mount_small_drives() {
    local step wanted letter size mnt err
    for step in $1; do
        [[ $step == smalldrive=* ]] || continue
        wanted=${step#smalldrive=}
        letter=${wanted%%:*}
        letter=${letter,,}
        size=${wanted#*:}
        [[ $letter =~ ^[e-y]$ ]] || die "smalldrive step: $wanted does not start with a free drive letter (E: to Y:)"
        [[ $size =~ ^[0-9]+[km]$ ]] || die "smalldrive step: $wanted: the size is not a number with k or m"
        [ "$(id -u)" = 0 ] || skip_row "smalldrive=$wanted needs root to mount a small file system (running as $(id -un))"
        command -v mount >/dev/null || skip_row "smalldrive=$wanted: no mount command on this system"
        mnt=$RUN/small-$letter
        mkdir -p "$mnt"
        if ! err=$(mount -t tmpfs -o "size=$size,mode=0755" kue2esmall "$mnt" 2>&1); then
            rmdir "$mnt"
            skip_row "smalldrive=$wanted: this system does not let a tmpfs be mounted: $err"
        fi
        ln -sfn "$mnt" "$PREFIX/dosdevices/$letter:"
    done
}

# Unmounts the small drives of a run directory; with --keep their files are kept in small-L.kept and
# the drive points there.
unmount_small_drives() {
    local dir=$1 mnt letter
    for mnt in "$dir"/small-?; do
        [ -d "$mnt" ] || continue
        if mountpoint -q "$mnt"; then
            letter=${mnt##*-}
            if [ -f "$dir/keep" ] || [ "${KEEP:-0}" = 1 ]; then
                cp -a "$mnt" "$mnt.kept" 2>/dev/null
                [ -d "$dir/prefix/dosdevices" ] && ln -sfn "$mnt.kept" "$dir/prefix/dosdevices/$letter:"
            fi
            umount "$mnt" 2>/dev/null || umount -l "$mnt" 2>/dev/null
        fi
        mountpoint -q "$mnt" || rmdir "$mnt" 2>/dev/null
    done
}

# What a small drive held when the program had ended: every file with its size, for the results.
list_small_drives() {
    local mnt
    for mnt in "$RUN"/small-?; do
        [ -d "$mnt" ] && mountpoint -q "$mnt" || continue
        { df -k "$mnt" | tail -n 1; (cd "$mnt" && find . -type f -printf '%s %p\n' | sort -k2); } \
            >"$OUT/smalldrive-${mnt##*-}.txt" 2>&1
    done
}

# plant=NAME,...: the marker DLL on the medium, beside KUPDATE.EXE, as NAME.dll for each NAME. Wine
# normally takes its own (built-in) library of a system name wherever a file of that name lies; told to
# prefer the one found on the search path (native, then built-in) for these names, it searches as Windows
# does for a DLL that is not one of its KnownDLLs: the program's own directory first.
PLANTED=""
plant_markers() {
    local name existing
    [ -f "$BIN/kumarker.dll" ] || die "no $BIN/kumarker.dll: build the kumarker target"
    for name in ${1//,/ }; do
        [[ $name =~ ^[a-z0-9_]+$ ]] || die "plant step: $name is not a DLL name without extension"
        # A DLL the medium itself has (its support library) is replaced: the marker takes its name, and
        # the genuine one is kept in C:\e2e\genuine\ for a scenario that puts it back.
        existing=$(find "${MEDIUM:?}" -maxdepth 1 -type f -iname "$name.dll" -print -quit)
        if [ -n "$existing" ]; then
            mkdir -p "$E2E/genuine"
            mv "$existing" "$E2E/genuine/"
            cp "$BIN/kumarker.dll" "$existing"
        else
            cp "$BIN/kumarker.dll" "$MEDIUM/$name.dll"
        fi
        PLANTED="${PLANTED:+$PLANTED,}$name"
    done
}

# Every marker a planted DLL left: one line per load, NAME.dll loaded by PROGRAM from PATH. The marker
# files stay in the results.
planted_loads() {
    local f dll exe
    for f in "$E2E/markers"/*.loaded; do
        [ -e "$f" ] || continue
        dll=$(sed -n 1p "$f" | tr -d '\r')
        exe=$(sed -n 2p "$f" | tr -d '\r')
        echo "${dll##*\\} loaded by ${exe##*\\} from $dll"
    done
}

apply_medium_steps() {
    local step l keep setup
    for step in $1; do
        setup=$(find_medium_file SETUP.LST)
        case $step in
        langs=* | setup-del=* | setup-set=* | rm=*) MEDIUM_EDITED=1 ;;&
        gen=*) ;;  # applied to the data tree before the medium was built
        sign=* | tamper=* | forge=*) ;;  # applied when the medium is signed
        smalldrive=*) ;;  # mounted before the medium was built
        mkdir=*) mkdir -p "${MEDIUM:?}/${step#mkdir=}" ;;
        drive=*) make_drive "${step#drive=}" ;;
        share=*) make_share "${step#share=}" ;;
        stubs)
            [ -d "$BIN/stubs" ] || die "no $BIN/stubs: build the stub executables"
            mkdir -p "$E2E/stubs"
            cp -a "$BIN/stubs"/. "$E2E/stubs"/
            ;;
        langs=*)
            keep=${step#langs=}
            for l in eng ger fra rus; do
                [[ ",$keep," == *",$l,"* ]] || find "$MEDIUM" -maxdepth 1 -type f -iname "kupdata.$l" -delete
            done
            ;;
        setup-del=*) ini_edit "${setup:-$MEDIUM/SETUP.LST}" Setup del "${step#setup-del=}" ;;
        setup-set=*)
            local kv=${step#setup-set=}
            ini_edit "${setup:-$MEDIUM/SETUP.LST}" Setup set "${kv%%=*}" "${kv#*=}"
            ;;
        rm=*) rm -rf "${MEDIUM:?}/${step#rm=}" ;;
        plant=*) plant_markers "${step#plant=}" ;;
        dpi=*)
            # What the display settings write: the program sees this many pixels per inch.
            WINEPREFIX=$PREFIX timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
                /d "${step#dpi=}" /f >>"$OUT/wine.log" 2>&1 || die "cannot set the DPI of the prefix"
            ;;
        keymap=*) ;;  # applied to the display once it runs
        put=* | sum-add=* | sum-line=*) ;;  # applied once the list is written
        screen=*) ;;  # the display's size, given to it when it starts
        *) die "unknown medium step $step" ;;
        esac
    done
}

# Steps that stand for a medium changed after its build, applied after its list is written: a file the
# builder could not be asked to list (a device name), a line of the list written by hand.
apply_late_medium_steps() {
    local step what path size sum
    for step in $1; do
        case $step in
        put=*)
            what=${step#put=}
            path=$MEDIUM/${what%:*}
            size=${what##*:}
            mkdir -p "$(dirname "$path")"
            head -c "$size" /dev/urandom >"$path" || die "cannot put $path"
            ;;
        sum-add=*)
            path=${step#sum-add=}
            [ -f "$MEDIUM/MEDIUM.SUM" ] && [ -f "$MEDIUM/$path" ] || die "sum-add needs MEDIUM.SUM and $path"
            sum=$(sha256sum "$MEDIUM/$path" | cut -d' ' -f1)
            [ -z "$(tail -c 1 "$MEDIUM/MEDIUM.SUM")" ] || printf '\r\n' >>"$MEDIUM/MEDIUM.SUM"
            printf '%s %s %s\r\n' "$sum" "$(stat -c %s "$MEDIUM/$path")" "${path//\//\\}" >>"$MEDIUM/MEDIUM.SUM"
            ;;
        sum-line=*)
            [ -f "$MEDIUM/MEDIUM.SUM" ] || die "sum-line needs MEDIUM.SUM"
            [ -z "$(tail -c 1 "$MEDIUM/MEDIUM.SUM")" ] || printf '\r\n' >>"$MEDIUM/MEDIUM.SUM"
            { head -c "${step#sum-line=}" /dev/zero | tr '\0' 'a'; printf '\r\n'; } >>"$MEDIUM/MEDIUM.SUM"
            ;;
        esac
    done
}

# A row's steps stand for a medium built that way, not for one damaged after its build: a medium
# builder's MEDIUM.SUM is written anew over the changed files (rm=MEDIUM.SUM leaves a medium without one).
resum_medium() {
    [ -n "$MKMEDIUM" ] && [ $MEDIUM_EDITED = 1 ] && [ -f "$MEDIUM/MEDIUM.SUM" ] || return 0
    medium_tool sum "$MEDIUM" || die "mkmedium sum failed, see $OUT/mkmedium.log"
}

# Every medium with a list is signed as the vendor signs it, with the throwaway key the default build
# trusts (tests/keys/), once its files are final: sign=none leaves it unsigned, sign=untrusted signs it
# with a key no build trusts, and rm=MEDIUM.SIG or rm=MEDIUM.SUM leave a medium made before signing.
# The native medium builder signs (the Windows one cannot); without it, openssl makes the same file.
sign_medium() {
    local step with=test key signer
    for step in $1; do
        case $step in
        sign=*) with=${step#sign=} ;;
        rm=MEDIUM.SIG | rm=MEDIUM.SUM) with=none ;;
        esac
    done
    [ -f "$MEDIUM/MEDIUM.SUM" ] || return 0
    case $with in
    none) rm -f "$MEDIUM/MEDIUM.SIG"; return 0 ;;
    test) key=$SRC/tests/keys/throwaway-test-medium-key.pem ;;
    untrusted) key=$SRC/tests/keys/throwaway-untrusted-key.pem ;;
    *) die "unknown signing key $with (sign=none|untrusted)" ;;
    esac
    for signer in "${KU_MKMEDIUM_NATIVE:-}" "$BIN/../native/mkmedium" "$TOOL"; do
        [ -n "$signer" ] && [ -x "$signer" ] && [[ "$signer" != *.exe ]] && break
        signer=""
    done
    if [ -n "$signer" ]; then
        "$signer" sign --key "$key" "$MEDIUM" >>"$OUT/mkmedium.log" 2>&1 || die "mkmedium sign failed, see $OUT/mkmedium.log"
    else
        openssl dgst -sha256 -sign "$key" -out "$MEDIUM/MEDIUM.SIG" "$MEDIUM/MEDIUM.SUM" >>"$OUT/mkmedium.log" 2>&1 ||
            die "openssl could not sign the medium, see $OUT/mkmedium.log"
    fi
}

# Changes one byte in the middle of a file of the medium.
flip_byte() {
    local file=$1 size offset byte
    [ -f "$file" ] || die "no $file to change"
    size=$(stat -c %s "$file")
    [ "$size" -gt 0 ] || die "$file is empty: no byte to change"
    offset=$((size / 2))
    byte=$(od -An -tu1 -j "$offset" -N1 "$file" | tr -d ' ')
    printf "\\$(printf %03o $(( (byte + 1) % 256 )))" | dd of="$file" bs=1 seek="$offset" conv=notrunc status=none
}

# What an attacker does to a signed medium: tamper=PATH changes a byte of a listed file, forge=PATH
# changes one and writes the list anew to match (mkmedium sum), keeping the old signature.
tamper_medium() {
    local step path saved
    for step in $1; do
        case $step in
        tamper=*) flip_byte "$MEDIUM/${step#tamper=}" ;;
        forge=*)
            path=${step#forge=}
            flip_byte "$MEDIUM/$path"
            saved=$RUN/MEDIUM.SIG.saved
            cp "$MEDIUM/MEDIUM.SIG" "$saved" || die "forge=$path: the medium has no signature to keep"
            medium_tool sum "$MEDIUM" || die "mkmedium sum failed, see $OUT/mkmedium.log"
            cp "$saved" "$MEDIUM/MEDIUM.SIG"
            ;;
        esac
    done
}

# ------------------------------------------------------------------ screenshots

SNAP_PID=""
KEYS_PID=""

# kudrive writes NNN.req holding the shot's name and waits for NNN.done.
snap_watcher() {
    local dir=$1 out=$2 req n name
    while :; do
        for req in "$dir"/*.req; do
            [ -e "$req" ] || continue
            n=$(basename "$req" .req)
            name=$(tr -cd 'A-Za-z0-9_.-' <"$req")
            if ! DISPLAY=$DISP timeout 20 import -window root "$out/$n-$name.png" >>"$OUT/snap.log" 2>&1; then
                echo "import failed for $n-$name" >>"$OUT/snap.log"
            fi
            mv -f "$req" "$dir/$n.done"
        done
        sleep 0.1
    done
}

# kudrive writes NNN.req holding xdotool key names and waits for NNN.done (NNN.failed when xdotool
# refused them): real key events on the run's display, which reach the window that has the focus.
keys_watcher() {
    local dir=$1 req n
    local -a keys
    while :; do
        for req in "$dir"/*.req; do
            [ -e "$req" ] || continue
            n=$(basename "$req" .req)
            read -r -a keys <"$req"
            if DISPLAY=$DISP timeout 20 xdotool key --delay 60 "${keys[@]}" >>"$OUT/keys.log" 2>&1; then
                mv -f "$req" "$dir/$n.done"
            else
                echo "xdotool failed for ${keys[*]}" >>"$OUT/keys.log"
                mv -f "$req" "$dir/$n.failed"
            fi
        done
        sleep 0.05
    done
}

# The keyboard layout of the display (keymap=ru: a Russian keyboard), before Wine reads it.
apply_display_steps() {
    local step
    for step in $1; do
        case $step in
        keymap=*)
            command -v setxkbmap >/dev/null || die "keymap step: setxkbmap is not installed"
            DISPLAY=$DISP setxkbmap -layout "${step#keymap=}" || die "setxkbmap -layout ${step#keymap=} failed"
            ;;
        esac
    done
}

# ------------------------------------------------------------------ links

LINKS_PID=""

# A Windows path of the run (C:\... in the prefix, D:\... on the medium) as a Unix path. Wine matches
# names without regard to letter case, so each existing part is looked up that way; a part that is not
# there (the name of a link to make) stays as written.
unix_path() {
    local win=$1 path part match
    local -a parts
    case ${win:0:3} in
    [cC]:\\) path=$PREFIX/drive_c ;;
    [dD]:\\) path=$MEDIUM ;;
    *) echo "not a path of drive C: or D:: $win" >&2; return 1 ;;
    esac
    IFS='\' read -r -a parts <<<"${win:3}"
    for part in "${parts[@]}"; do
        [ -n "$part" ] || continue
        if [ -e "$path/$part" ] || [ -L "$path/$part" ]; then
            path=$path/$part
            continue
        fi
        match=$(find "$path/" -mindepth 1 -maxdepth 1 -iname "$part" -print -quit 2>/dev/null)
        path=${match:-$path/$part}
    done
    printf '%s\n' "$path"
}

# The Unix path of the run as the Windows path the program sees.
windows_path() {
    local p=$1 rest
    if [[ $p == "$PREFIX/drive_c"/* ]]; then
        rest=${p#"$PREFIX/drive_c/"}
        printf 'C:\\%s\n' "${rest//\//\\}"
    elif [[ $p == "$MEDIUM"/* ]]; then
        rest=${p#"$MEDIUM/"}
        printf 'D:\\%s\n' "${rest//\//\\}"
    else
        printf '%s\n' "$p"
    fi
}

# One request of a scenario: an operation and one or two Windows paths.
link_request() {
    local op=$1 a b
    a=$(unix_path "$2") || return 1
    case $op in
    symlink | hardlink | move | append) b=$(unix_path "$3") || return 1 ;;
    esac
    case $op in
    symlink) ln -s "$a" "$b" ;;
    hardlink) ln "$a" "$b" ;;
    move) mv "$a" "$b" ;;
    # What Windows' sharing rules keep every other program from: bytes added to a file a process holds.
    append) [ -f "$a" ] && [ -f "$b" ] || { echo "no file to append: $2 $3" >&2; return 1; }; cat "$b" >>"$a" ;;
    remove) [ -L "$a" ] || [ -f "$a" ] || { echo "neither a link nor a file: $2" >&2; return 1; }; rm -f "$a" ;;
    readlink) if [ -L "$a" ]; then windows_path "$(readlink "$a")"; fi ;;
    *) echo "unknown operation $op" >&2; return 1 ;;
    esac
}

# kudrive writes NNN.req (UTF-8 lines: the operation, then its paths) and waits for NNN.done, holding
# what the operation printed, or NNN.failed, holding its error. The agent ends with the runner, however
# that ends.
links_agent() {
    local dir=$1 owner=$2 req n op a b out
    while kill -0 "$owner" 2>/dev/null; do
        for req in "$dir"/*.req; do
            [ -e "$req" ] || continue
            n=$(basename "$req" .req)
            { read -r op; read -r a; read -r b; } < <(tr -d '\r' <"$req")
            if out=$(link_request "$op" "$a" "${b:-}" 2>&1); then
                echo "$n $op $a ${b:-}: done ${out}" >>"$OUT/links.log"
                printf '%s' "$out" >"$dir/$n.tmp" && mv -f "$dir/$n.tmp" "$dir/$n.done"
            else
                echo "$n $op $a ${b:-}: FAILED $out" >>"$OUT/links.log"
                printf '%s' "$out" >"$dir/$n.tmp" && mv -f "$dir/$n.tmp" "$dir/$n.failed"
            fi
            rm -f "$req"
        done
        sleep 0.1
    done
}

# ------------------------------------------------------------------ clean-up

RUN=""
PREFIX=""
KEEP=0

cleanup() {
    local rc=$?
    if [ -n "$SNAP_PID" ]; then
        kill "$SNAP_PID" 2>/dev/null
        wait "$SNAP_PID" 2>/dev/null
    fi
    if [ -n "$KEYS_PID" ]; then
        kill "$KEYS_PID" 2>/dev/null
        wait "$KEYS_PID" 2>/dev/null
    fi
    if [ -n "$LINKS_PID" ]; then
        kill "$LINKS_PID" 2>/dev/null
        wait "$LINKS_PID" 2>/dev/null
    fi
    if [ -n "$PREFIX" ] && [ -d "$PREFIX" ]; then
        WINEPREFIX=$PREFIX timeout 20 wineserver -k >/dev/null 2>&1
        WINEPREFIX=$PREFIX timeout 20 wineserver -w >/dev/null 2>&1
    fi
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null
    fi
    if [ -n "$RUN" ] && [ -d "$RUN" ]; then
        unmount_small_drives "$RUN"
        if [ $KEEP = 1 ]; then
            touch "$RUN/keep"
            echo "run-scenario: kept $RUN"
        else
            rm -rf "$RUN"
        fi
    fi
    exit $rc
}

# ------------------------------------------------------------------ main

NAME=""
BIN=${KU_E2E_BIN:-$SRC/build/bin}
EXE="" DLL="" DLL_SET=0 TEMPLATE=$SRC/medium/template DATA="" BUILDER=auto OUT="" SNAPS="" DESKTOP=0 ACTION=run
while [ $# -gt 0 ]; do
    case $1 in
    --list) ACTION=list ;;
    --prepare-template) ACTION=prepare ;;
    --bin) BIN=$2; shift ;;
    --exe) EXE=$2; shift ;;
    --dll) DLL=$2; DLL_SET=1; shift ;;
    --template) TEMPLATE=$2; shift ;;
    --data) DATA=$2; shift ;;
    --builder) BUILDER=$2; shift ;;
    --out) OUT=$2; shift ;;
    --screenshots) SNAPS=$2; shift ;;
    --desktop) DESKTOP=1 ;;
    --keep) KEEP=1 ;;
    -*) die "unknown option $1" ;;
    *) [ -z "$NAME" ] || die "one scenario at a time"; NAME=$1 ;;
    esac
    shift
done
# The runs belong to the build whose programs they run.
ROOT=${KU_E2E_ROOT:-$(dirname "$BIN")/wine-e2e}
case $ACTION in
list) list_rows; exit 0 ;;
prepare) ensure_template; echo "run-scenario: template prefix ready in $ROOT/template"; exit 0 ;;
esac
[ -n "$NAME" ] || die "usage: run-scenario.sh NAME [options] | --list | --prepare-template"

ROW=$(table_row "$NAME") || die "no row $NAME in $TABLE"
IFS=$'\037' read -r SCENARIO MODE TIMEOUT EXPECT STEPS ARGS <<<"$ROW"
read -r -a ARGV <<<"$ARGS"

KUDRIVE=$BIN/kudrive.exe
[ -f "$KUDRIVE" ] || die "no $KUDRIVE: build the kudrive target"
[ -n "$EXE" ] || EXE=$BIN/KUPDATE.EXE
[ -f "$EXE" ] || die "no program under test: $EXE does not exist"
[ $DLL_SET = 1 ] || { [ -f "$BIN/KUSUPP.DLL" ] && DLL=$BIN/KUSUPP.DLL; }
[ -d "$TEMPLATE" ] || die "no medium template $TEMPLATE"
[ -z "$DATA" ] && [ -d "$SRC/medium/data" ] && DATA=$SRC/medium/data
TEMPLATE=$(cd "$TEMPLATE" && pwd)
EXE=$(cd "$(dirname "$EXE")" && pwd)/$(basename "$EXE")

# TOOL, the medium builder, makes every edit of the medium's files; MKMEDIUM is set when it builds the
# medium too.
TOOL="" MKMEDIUM=""
for cand in "${KU_MKMEDIUM:-}" "$BIN/mkmedium" "$BIN/mkmedium.exe"; do
    [ -n "$cand" ] && [ -f "$cand" ] && { TOOL=$cand; break; }
done
case $BUILDER in
auto) MKMEDIUM=$TOOL ;;
mkmedium) MKMEDIUM=$TOOL; [ -n "$MKMEDIUM" ] || die "no mkmedium in $BIN" ;;
copy) ;;
*) die "unknown builder $BUILDER" ;;
esac

command -v Xvfb >/dev/null || die "Xvfb is not installed"
command -v wine >/dev/null || die "wine is not installed"

ensure_template
mkdir -p "$ROOT/runs"
sweep_stale_runs
RUN=$(mktemp -d "$ROOT/runs/$NAME.XXXXXX")
echo $$ >"$RUN/owner.pid"
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
PREFIX=$RUN/prefix
MEDIUM=$RUN/medium
[ -n "$OUT" ] || OUT=$ROOT/results/$NAME
rm -rf "$OUT"
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

cp -a "$ROOT/template" "$PREFIX" || die "cannot copy the template prefix"
rm -f "$PREFIX/dosdevices/z:"
mount_small_drives "$STEPS"
E2E=$PREFIX/drive_c/e2e
mkdir -p "$E2E/snap"
cp "$KUDRIVE" "$E2E/kudrive.exe"

prepare_data_steps "$STEPS"
if [ -n "$MKMEDIUM" ]; then
    echo "run-scenario: medium by $MKMEDIUM from $TEMPLATE"
    build_medium_mkmedium "$MKMEDIUM"
    # The data files as they were before compression, for the scenarios that check installed contents.
    if [ -n "$DATA" ]; then
        mkdir -p "$E2E/source-data"
        cp -a "$DATA"/. "$E2E/source-data"/
    fi
else
    echo "run-scenario: medium copied from $TEMPLATE"
    build_medium_copy
fi
apply_medium_steps "$STEPS"
resum_medium
sign_medium "$STEPS"
apply_late_medium_steps "$STEPS"
tamper_medium "$STEPS"
ln -sfn "$MEDIUM" "$PREFIX/dosdevices/d:"
# While the Wine session of the medium builder is still up, drives linked since (D:, the rows' own) are
# missing from the program's list of drives, and a drive search never reaches them. The run starts afresh.
WINEPREFIX=$PREFIX timeout 20 wineserver -k >/dev/null 2>&1
WINEPREFIX=$PREFIX timeout 20 wineserver -w >/dev/null 2>&1
(cd "$MEDIUM" && find . -type f | sort) >"$OUT/medium.txt"

# A row may want a screen of its own size (screen=800x600), whatever KU_E2E_SCREEN says.
for step in $STEPS; do
    case $step in screen=*) SCREEN=${step#screen=} ;; esac
done
start_xvfb
apply_display_steps "$STEPS"
echo "run-scenario: $NAME ($SCENARIO) on display $DISP, exe $EXE"

KARGS=('C:\e2e\kudrive.exe' "$SCENARIO" --exe 'D:\KUPDATE.EXE' --medium 'D:\' --log 'C:\e2e\transcript.log'
    --result 'C:\e2e\result.txt' --timeout "$TIMEOUT" "${ARGV[@]}")
if [ -n "$SNAPS" ]; then
    mkdir -p "$SNAPS"
    SNAPS=$(cd "$SNAPS" && pwd)
    KARGS+=(--snap-dir 'C:\e2e\snap')
    snap_watcher "$E2E/snap" "$SNAPS" &
    SNAP_PID=$!
fi
RUN_ENV=()
if [ -n "$PLANTED" ]; then
    mkdir -p "$E2E/markers"
    RUN_ENV=(WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$PLANTED=n,b" 'KU_MARKER_DIR=C:\e2e\markers')
fi
if command -v xdotool >/dev/null; then
    mkdir -p "$E2E/keys"
    KARGS+=(--keys-dir 'C:\e2e\keys')
    keys_watcher "$E2E/keys" &
    KEYS_PID=$!
fi
mkdir -p "$E2E/links"
KARGS+=(--links-dir 'C:\e2e\links')
links_agent "$E2E/links" $$ &
LINKS_PID=$!
if [ $DESKTOP = 1 ]; then
    CMD=(wine explorer "/desktop=ku,$SCREEN" "${KARGS[@]}")
else
    CMD=(wine "${KARGS[@]}")
fi

# kudrive's watchdog ends the scenario after TIMEOUT seconds; this limit only catches a Wine that hangs.
(cd "$E2E" && env "${RUN_ENV[@]}" DISPLAY=$DISP WINEPREFIX=$PREFIX timeout -k 5 $((TIMEOUT + 30)) "${CMD[@]}" >"$OUT/wine.log" 2>&1)
WINE_RC=$?
# With a virtual desktop, `wine explorer` may return before kudrive has finished.
for _ in $(seq $((TIMEOUT + 30))); do
    [ -f "$E2E/result.txt" ] && break
    [ $DESKTOP = 1 ] || break
    sleep 1
done

cp "$E2E/transcript.log" "$OUT/" 2>/dev/null
list_small_drives
RESULT=FAIL
MESSAGE="kudrive left no result (wine exit status $WINE_RC)"
if [ -f "$E2E/result.txt" ]; then
    cp "$E2E/result.txt" "$OUT/"
    RESULT=$(sed -n 1p "$E2E/result.txt")
    MESSAGE=$(sed -n 2p "$E2E/result.txt")
fi

if [ -n "$PLANTED" ]; then
    LOADS=$(planted_loads)
    if [ -n "$LOADS" ]; then
        mkdir -p "$OUT/markers"
        cp "$E2E/markers"/*.loaded "$OUT/markers/"
        LOADS="a DLL planted on the medium was loaded: $(paste -sd';' <<<"$LOADS" | sed 's/;/; /g')"
        [ "$RESULT" = FAIL ] && MESSAGE="$MESSAGE; $LOADS" || MESSAGE=$LOADS
        RESULT=FAIL
    fi
fi

OK=0
if [ "$EXPECT" = pass ]; then
    [ "$RESULT" = PASS ] && OK=1
else
    REGEX=${EXPECT#fail:}
    if [ "$RESULT" = FAIL ] && grep -qE -- "$REGEX" <<<"$MESSAGE"; then
        OK=1
    fi
fi
echo "RESULT: $RESULT $NAME: $MESSAGE"
if [ $OK = 1 ]; then
    [ "$EXPECT" = pass ] || echo "run-scenario: $NAME failed as expected"
    echo "run-scenario: $NAME ok (transcript: $OUT/transcript.log)"
    exit 0
fi
[ "$EXPECT" = pass ] || echo "run-scenario: $NAME was expected to fail with /${EXPECT#fail:}/"
# Now and then Wine cannot make a new process at all: the address every process shares with the
# server is already taken in it ("failed to map the shared user data", seen on a loaded machine with
# any row). Such a run stopped in Wine before the program got to do anything, so it says nothing about
# the program: the row runs once more from a new prefix, and the log says so. Any other failure stands.
if [ -z "${KU_E2E_WINE_RESTARTED:-}" ] && grep -q 'failed to map the shared user data' "$OUT/wine.log" 2>/dev/null; then
    echo "run-scenario: Wine could not start a process of $NAME (failed to map the shared user data); the row runs once more from a new prefix"
    KU_E2E_WINE_RESTARTED=1 "$0" "${ORIGINAL_ARGS[@]}"
    exit $?
fi
echo "---- transcript ($OUT/transcript.log)"
cat "$OUT/transcript.log" 2>/dev/null
# Wine's own complaints (a display driver that did not load, a crash) explain many a failed start.
# (The prefix runs without the menu builder, which Wine reports at every start.)
wine_errors=$(grep 'err:\|kudrive:' "$OUT/wine.log" 2>/dev/null | grep -v winemenubuilder | head -20)
if [ -n "$wine_errors" ]; then
    echo "---- Wine's errors ($OUT/wine.log)"
    echo "$wine_errors"
fi
exit 1
