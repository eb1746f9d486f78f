# Sourced inside the guest: the 32-bit Wine, its prefix, and a display of
# its own with the same window manager as the host's test displays.
# Tests run in lanes side by side; lane N has display :N and a prefix of
# its own (the tests' registry is their prefix's): the first boot makes
# lane 1's, the test run links the others from it.
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINELOADER=/usr/lib/wine/wine
export WINESERVER=/usr/lib/wine/wineserver32
_xvfb_pid=
_wm_pid=
# wine_lane N: this shell's display and prefix are lane N's.
wine_lane() {
  _lane=$1
  export DISPLAY=:$_lane
  if [ "$_lane" -eq 1 ]; then
    export WINEPREFIX=/root/wineprefix
  else
    export WINEPREFIX=/root/wineprefix-$_lane
  fi
}
wine_lane 1
# Polls until the file exists; the limit only ends a start that failed.
_wait_file() {
  i=0
  while [ ! -e "$1" ]; do
    i=$((i + 1))
    [ $i -lt 600 ] || { echo "$2 did not start"; cat "/tmp/display-$_lane.log"; return 1; }
    sleep 0.1
  done
}
wine_display_start() {
  Xvfb ":$_lane" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >"/tmp/display-$_lane.log" 2>&1 &
  _xvfb_pid=$!
  _wait_file "/tmp/.X11-unix/X$_lane" Xvfb || return 1
  # openbox runs its start-up command once it manages the screen. Its
  # settings are the host's test displays' own, from the shared folder when
  # the test script names them (the image's first boot has its default).
  rm -f "/tmp/wm-ready-$_lane"
  openbox --sm-disable --config-file "${TESSARIN_OPENBOX_RC:-/etc/xdg/openbox/rc.xml}" \
    --startup "touch /tmp/wm-ready-$_lane" >>"/tmp/display-$_lane.log" 2>&1 &
  _wm_pid=$!
  _wait_file "/tmp/wm-ready-$_lane" openbox
}
wine_display_stop() {
  "$WINESERVER" -k 2>/dev/null || true
  [ -z "$_wm_pid" ] || kill "$_wm_pid" 2>/dev/null || true
  [ -z "$_xvfb_pid" ] || kill "$_xvfb_pid" 2>/dev/null || true
}
