# Sourced by the scripts: a private Wine prefix and a private X display for a job.
#   ku_wine_prefix DIR [keep-z]   makes DIR an initialised prefix; without keep-z the Z: drive (which
#                         maps all of Linux) is removed. The unit tests keep it: Wine must see the build tree.
#   ku_start_xvfb         starts Xvfb on a free display, exports DISPLAY, stops it on exit
#   ku_wine_fonts DIR  puts Wine's own fonts into the prefix DIR (wine-fonts.sh)
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}

# Wine's own fonts (the caption buttons' symbol font, Tahoma): see wine-fonts.sh.
ku_wine_fonts() {
  "$(dirname "${BASH_SOURCE[0]}")/wine-fonts.sh" "$1"
}

ku_wine_prefix() {
  export WINEPREFIX=$1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >"$WINEPREFIX.boot.log" 2>&1 || true
    # Without a window manager, Wine waits about two seconds for one whenever a managed window
    # closes; unmanaged windows close at once.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$WINEPREFIX.boot.log" 2>&1 || true
    wineserver -w || true
    # Wine links Documents, Desktop and the other user folders to the Unix home; a run that writes
    # into the documents folder would write outside its prefix.
    local link
    for link in "$WINEPREFIX/drive_c/users"/*/*; do
      [ -L "$link" ] || continue
      rm -f "$link" && mkdir -p "$link"
    done
  fi
  ku_wine_fonts "$WINEPREFIX"
  if [ "${2:-}" = keep-z ]; then
    [ -e "$WINEPREFIX/dosdevices/z:" ] || ln -s / "$WINEPREFIX/dosdevices/z:"
  else
    rm -f "$WINEPREFIX/dosdevices/z:"
  fi
}

ku_start_xvfb() {
  local d
  for d in $(seq 90 140); do
    if [ ! -e "/tmp/.X$d-lock" ] && [ ! -e "/tmp/.X11-unix/X$d" ]; then
      Xvfb ":$d" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
      KU_XVFB_PID=$!
      export DISPLAY=":$d"
      sleep 1
      if kill -0 "$KU_XVFB_PID" 2>/dev/null; then
        trap 'kill $KU_XVFB_PID 2>/dev/null || true; [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null || true' EXIT
        return 0
      fi
    fi
  done
  echo "no free X display" >&2
  return 1
}
