#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb, 1280×800, no TCP), for tests that take
# screenshots of real windows; exits with the command's status. The server is stopped by its
# PID when the command ends.
set -uo pipefail
for display in $(seq 90 160); do
  { [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; } && continue
  Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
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
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
    status=$?
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit $status
  fi
  kill "$pid" 2>/dev/null   # another test took this number first: try the next
  wait "$pid" 2>/dev/null
done
echo "Kein freier X-Bildschirm für Xvfb gefunden" >&2
exit 1
