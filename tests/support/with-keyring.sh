#!/usr/bin/env bash
# Runs a command against a keyring of its own: call it inside `dbus-run-session --`. It makes
# a fresh HOME, starts gnome-keyring-daemon (secrets only) with an unlocked default keyring,
# waits a bounded time for it to own org.freedesktop.secrets, runs the command, then stops
# the daemon by its process id and removes the HOME. The exit code is the command's.
set -u
[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || { echo "with-keyring.sh: kein Sitzungsbus (dbus-run-session fehlt)" >&2; exit 2; }

HOME=$(mktemp -d "${TMPDIR:-/tmp}/rz-keyring.XXXXXX")
export HOME
export XDG_DATA_HOME=$HOME/.local/share XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
export XDG_RUNTIME_DIR=$HOME/run
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"

printf 'keyring-test' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$HOME/keyring.log" 2>&1 &
keyring=$!

ready=no
for _ in $(seq 100); do   # at most about 10 seconds
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
       string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
    ready=yes; break
  fi
  kill -0 "$keyring" 2>/dev/null || break
  sleep 0.1
done

rc=3
if [ "$ready" = yes ]; then
  "$@"; rc=$?
else
  echo "with-keyring.sh: gnome-keyring-daemon hat sich nicht am Bus gemeldet" >&2
  cat "$HOME/keyring.log" >&2
fi

kill "$keyring" 2>/dev/null
wait "$keyring" 2>/dev/null
rm -rf "$HOME"
exit $rc
