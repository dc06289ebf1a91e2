# Sourced by the scripts: a private Wine prefix and a private X display for a job. The test command,
# the end-to-end runner and the benchmark all take theirs from here, so that runs of any of them side
# by side on one machine never share a display.
#
#   ku_wine_prefix DIR [keep-z]   makes DIR an initialised prefix (anew when it was made by another Wine or
#                         with other settings); without keep-z the Z: drive (which maps all of Linux) is
#                         removed. The unit tests keep it: Wine must see the build tree.
#   ku_wine_init DIR LOG  makes DIR a fresh prefix with the settings below, Wine's output in LOG;
#                         status 1 when Wine fails. ku_wine_stamp prints what a prefix is made of.
#   ku_xvfb_start RANGE SCREEN LOG [PIDFILE [CMD...]]
#                         starts Xvfb (SCREEN like 1024x768; CMD, e.g. taskset -c 2, goes before it) on the
#                         first free display of RANGE (FIRST-LAST), waiting up to KU_DISPLAY_WAIT seconds
#                         (default 240) while all are taken; sets KU_XVFB_PID and KU_DISPLAY (":N").
#   ku_display_count RANGE  how many displays RANGE holds
#   ku_start_xvfb         ku_xvfb_start on KU_E2E_DISPLAYS (default 71-79) at 1024x768, exports DISPLAY and
#                         stops Xvfb and the prefix's Wine server on exit
#   ku_wine_fonts DIR     puts Wine's own fonts into the prefix DIR (wine-fonts.sh)
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
KU_SCRIPTS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Wine's own fonts (the caption buttons' symbol font, Tahoma): see wine-fonts.sh.
ku_wine_fonts() {
  "$KU_SCRIPTS/wine-fonts.sh" "$1"
}

# What ku_wine_init makes; a prefix made by another Wine version or with other settings is made anew.
KU_PREFIX_SETTINGS="unmanaged-windows own-user-folders wine-fonts"
ku_wine_stamp() {
  echo "$(wine --version 2>/dev/null) $KU_PREFIX_SETTINGS"
}

ku_wine_init() {
  local dir=$1 log=$2 link
  mkdir -p "$dir"
  # Without a window manager (bare Xvfb) Wine waits about two seconds for one whenever a managed
  # window closes; unmanaged windows close at once.
  if ! WINEPREFIX=$dir timeout -k 10 300 wineboot -i >"$log" 2>&1 ||
    ! WINEPREFIX=$dir timeout -k 10 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$log" 2>&1 ||
    ! WINEPREFIX=$dir timeout -k 10 120 wineserver -w >>"$log" 2>&1; then
    WINEPREFIX=$dir wineserver -k >/dev/null 2>&1 || true
    return 1
  fi
  # Wine links Documents, Desktop and the other user folders to the Unix home: a run that writes
  # there (a documents folder holding the application's data) would write outside its prefix and be
  # seen by every later run. Each prefix gets folders of its own.
  for link in "$dir/drive_c/users"/*/*; do
    [ -L "$link" ] || continue
    rm -f "$link" && mkdir -p "$link"
  done
  ku_wine_fonts "$dir"
}

ku_wine_prefix() {
  export WINEPREFIX=$1
  local want
  want=$(ku_wine_stamp)
  if [ ! -f "$WINEPREFIX/system.reg" ] || [ "$(cat "$WINEPREFIX/.ku-wine" 2>/dev/null)" != "$want" ]; then
    rm -rf "$WINEPREFIX"
    ku_wine_init "$WINEPREFIX" "$WINEPREFIX.boot.log" || { echo "wineboot failed, see $WINEPREFIX.boot.log" >&2; return 1; }
    echo "$want" >"$WINEPREFIX/.ku-wine"
  fi
  if [ "${2:-}" = keep-z ]; then
    [ -e "$WINEPREFIX/dosdevices/z:" ] || ln -s / "$WINEPREFIX/dosdevices/z:"
  else
    rm -f "$WINEPREFIX/dosdevices/z:"
  fi
}

ku_display_count() {
  local first=${1%-*} last=${1#*-}
  echo $((last - first + 1))
}

# A display counts as ours once the X lock file names our Xvfb: another user of the number (any
# program, of any user) makes our Xvfb fail, and the next number is tried. The lock below only keeps
# our own scripts from trying the same number at the same moment; it is shared by every user of the
# machine because the displays are.
ku_xvfb_start() {
  local range=$1 screen=$2 log=$3 pidfile=${4:-}
  shift $(($# < 4 ? $# : 4))
  local first=${range%-*} last=${range#*-} deadline=$((SECONDS + ${KU_DISPLAY_WAIT:-240})) lock="" d i
  [[ $first =~ ^[0-9]+$ && $last =~ ^[0-9]+$ ]] && [ "$first" -le "$last" ] ||
    { echo "ku_xvfb_start: $range is no range of displays FIRST-LAST" >&2; return 2; }
  KU_XVFB_PID="" KU_DISPLAY=""
  local lockfile=${KU_DISPLAY_LOCK:-/tmp/.ku-displays.lock}
  if exec {lock}>>"$lockfile"; then
    chmod a+rw "$lockfile" 2>/dev/null || true
  else
    lock=""
  fi
  while :; do
    [ -n "$lock" ] && { flock -w 60 "$lock" || true; }
    for d in $(seq "$first" "$last"); do
      [ -e "/tmp/.X11-unix/X$d" ] && continue
      "$@" Xvfb ":$d" -screen 0 "${screen}x24" -nolisten tcp -noreset >"$log" 2>&1 &
      KU_XVFB_PID=$!
      [ -n "$pidfile" ] && echo "$KU_XVFB_PID" >"$pidfile"
      for i in $(seq 100); do
        if [ -S "/tmp/.X11-unix/X$d" ] && [ "$(tr -dc 0-9 <"/tmp/.X$d-lock" 2>/dev/null)" = "$KU_XVFB_PID" ]; then
          KU_DISPLAY=":$d"
          [ -n "$lock" ] && { flock -u "$lock"; exec {lock}>&-; }
          return 0
        fi
        kill -0 "$KU_XVFB_PID" 2>/dev/null || break
        sleep 0.1
      done
      kill "$KU_XVFB_PID" 2>/dev/null || true
      wait "$KU_XVFB_PID" 2>/dev/null || true
      KU_XVFB_PID=""
    done
    [ -n "$lock" ] && flock -u "$lock"
    if [ "$SECONDS" -ge "$deadline" ]; then
      [ -n "$lock" ] && exec {lock}>&-
      echo "no free X display in :$first to :$last" >&2
      return 1
    fi
    sleep 2
  done
}

ku_start_xvfb() {
  ku_xvfb_start "${KU_E2E_DISPLAYS:-71-79}" 1024x768 /dev/null || return 1
  export DISPLAY=$KU_DISPLAY
  trap 'kill $KU_XVFB_PID 2>/dev/null || true; [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true' EXIT
}
