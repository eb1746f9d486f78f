# Sourced inside the guest: the 32-bit Wine, its prefix, and a display of
# its own with the same window manager as the host's test displays.
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export WINELOADER=/usr/lib/wine/wine
export WINESERVER=/usr/lib/wine/wineserver32
export WINEPREFIX=/root/wineprefix
export DISPLAY=:1
_xvfb_pid=
_wm_pid=
# Polls until the file exists; the limit only ends a start that failed.
_wait_file() {
  i=0
  while [ ! -e "$1" ]; do
    i=$((i + 1))
    [ $i -lt 600 ] || { echo "$2 did not start"; cat /tmp/display.log; return 1; }
    sleep 0.1
  done
}
wine_display_start() {
  Xvfb "$DISPLAY" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp >/tmp/display.log 2>&1 &
  _xvfb_pid=$!
  _wait_file "/tmp/.X11-unix/X${DISPLAY#:}" Xvfb || return 1
  # openbox runs its start-up command once it manages the screen. Its
  # settings are the host's test displays' own, from the shared folder when
  # the test script names them (the image's first boot has its default).
  rm -f /tmp/wm-ready
  openbox --sm-disable --config-file "${TESSARIN_OPENBOX_RC:-/etc/xdg/openbox/rc.xml}" \
    --startup "touch /tmp/wm-ready" >>/tmp/display.log 2>&1 &
  _wm_pid=$!
  _wait_file /tmp/wm-ready openbox
}
# The server and Wine's own processes stay up between programs instead of
# ending after each (some 2.5 s on the host, more here) and starting again.
wine_keep_server() {
  "$WINESERVER" -p </dev/null >/dev/null 2>&1
  "$WINELOADER" cmd /c exit </dev/null >/dev/null 2>&1
}
wine_display_stop() {
  "$WINESERVER" -k 2>/dev/null || true
  [ -z "$_wm_pid" ] || kill "$_wm_pid" 2>/dev/null || true
  [ -z "$_xvfb_pid" ] || kill "$_xvfb_pid" 2>/dev/null || true
}
