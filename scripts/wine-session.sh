# Sourced by the test and run scripts: a throwaway Wine prefix inside the
# build tree and, when asked, an Xvfb display of our own with a real window
# manager (openbox) on it, all stopped on exit.
#   wine_start_display [dpi]   sets DISPLAY
#   wine_ensure_prefix         makes the prefix once, keeps its server up
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${TESSARIN_WINEPREFIX:-$here/build/win64/wineprefix}
export TESSARIN_WINEPREFIX=$WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINEARCH=win64
export WINELOADER=/usr/lib/wine/wine64
export WINESERVER=/usr/lib/wine/wineserver64

_xvfb_pid=""
_wm_pid=""
_free_display() {
  local n
  for n in $(seq 91 140); do
    if [ ! -e "/tmp/.X${n}-lock" ] && [ ! -e "/tmp/.X11-unix/X${n}" ]; then
      echo "$n"; return 0
    fi
  done
  return 1
}

wine_session_stop() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  if [ -n "$_wm_pid" ]; then
    kill "$_wm_pid" >/dev/null 2>&1 || true
    wait "$_wm_pid" 2>/dev/null || true
    _wm_pid=""
  fi
  if [ -n "$_xvfb_pid" ]; then
    kill "$_xvfb_pid" >/dev/null 2>&1 || true
    wait "$_xvfb_pid" 2>/dev/null || true
    _xvfb_pid=""
_wm_pid=""
  fi
}

# Starts Xvfb on a free display (always our own, so tests never draw on a
# user's screen), at the given dots per inch (96 by default), and a window
# manager on it. Without one, Wine blocks a program's thread for about 2 s
# after each window it unmaps, waiting for a manager that never answers, and
# no window has a frame.
wine_start_display() {
  local n dpi=${1:-96}
  n=$(_free_display) || { echo "no free X display" >&2; return 1; }
  Xvfb ":$n" -screen 0 1280x1024x24 -dpi "$dpi" -nolisten tcp >/dev/null 2>&1 &
  _xvfb_pid=$!
  export DISPLAY=":$n"
  _wait_for "X display :$n" test -e "/tmp/.X11-unix/X$n" || return 1
  wine_start_window_manager
}

# Starts openbox with our own settings and waits until it manages the screen:
# it runs its start-up command only then.
wine_start_window_manager() {
  local ready
  ready=$(mktemp -u "${TMPDIR:-/tmp}/tessarin-wm.XXXXXX")
  openbox --sm-disable --config-file "$here/scripts/openbox-rc.xml" \
    --startup "touch $ready" >/dev/null 2>&1 &
  _wm_pid=$!
  _wait_for "the window manager on $DISPLAY" test -e "$ready" || return 1
  rm -f "$ready"
}

# Polls a command until it succeeds; the limit only ends a start that failed.
_wait_for() {
  local what=$1
  shift
  for _ in $(seq 1 300); do
    "$@" && return 0
    sleep 0.1
  done
  echo "$what did not start" >&2
  return 1
}

# Makes the prefix once; later runs reuse it (our tests reset only our key).
# Then keeps its server and Wine's own processes up for the session: left
# to themselves they end a few seconds after each program, the next program
# starts them again, and a caller reading a program's output through a pipe
# (ctest) waits for them to end, as they hold the pipe too. About 2.5 s per
# test program went that way.
wine_ensure_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$WINELOADER" wineboot -i >/dev/null 2>&1
    "$WINESERVER" -w
  fi
  "$WINESERVER" -p </dev/null >/dev/null 2>&1
  "$WINELOADER" cmd /c exit </dev/null >/dev/null 2>&1
}
