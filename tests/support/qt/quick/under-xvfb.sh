#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb, 1280×800, no TCP), for tests that take
# screenshots of real windows; exits with the command's status. The server is stopped by its
# PID when the command ends. With RZ_XVFB_WINDOW_MANAGER=1 the windows are shown as a desktop
# shows them: the screen is 1600×1000 and openbox manages it (stopped by its PID too).
set -uo pipefail
screen=1280x800x24
[ "${RZ_XVFB_WINDOW_MANAGER:-}" = 1 ] && screen=1600x1000x24
for display in $(seq 90 160); do
  { [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; } && continue
  Xvfb ":$display" -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  # The server must be ours: when two tests start one on the same number at once, the
  # loser still sees the winner's socket for a moment before it gives up.
  if kill -0 "$pid" 2>/dev/null && [ -e "/tmp/.X11-unix/X$display" ] \
     && [ "$(tr -d ' \n' < "/tmp/.X$display-lock" 2>/dev/null)" = "$pid" ]; then
    wm=
    if [ "${RZ_XVFB_WINDOW_MANAGER:-}" = 1 ]; then
      DISPLAY=":$display" openbox --sm-disable >/dev/null 2>&1 &
      wm=$!
      # Ready once it owns the window manager selection.
      for _ in $(seq 1 100); do
        DISPLAY=":$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.05
      done
    fi
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
    status=$?
    if [ -n "$wm" ]; then
      kill "$wm" 2>/dev/null
      wait "$wm" 2>/dev/null
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit $status
  fi
  kill "$pid" 2>/dev/null   # another test took this number first: try the next
  wait "$pid" 2>/dev/null
done
echo "Kein freier X-Bildschirm für Xvfb gefunden" >&2
exit 1
