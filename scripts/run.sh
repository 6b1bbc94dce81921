#!/usr/bin/env bash
# Installs what is missing, builds, starts a local quorvel-server on the embedded
# database in ./data, and starts the desk against it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --without-tests quorvel-server quorvel-sql QuorvelDesk

# The data, the log and the first operator's password are this user's alone.
umask 077
data="$PWD/data"
server_log="$data/server.log"
mkdir -p "$data" && chmod 700 "$data"
build/bin/quorvel-server --data-dir "$data" --sms-gateway >"$server_log" 2>&1 &
server_pid=$!
trap 'kill $server_pid 2>/dev/null; wait $server_pid 2>/dev/null || true' EXIT INT TERM

# The server prints one line once it listens; it exits at once when it cannot.
for _ in $(seq 1 100); do
  grep -q "listening on" "$server_log" 2>/dev/null && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    cat "$server_log" >&2
    echo "quorvel-server did not start (see above)" >&2
    exit 1
  fi
  sleep 0.1
done
cat "$server_log"
if [ -f "$data/first-operator-password.txt" ]; then
  echo "First sign-on: account zq001, password in $data/first-operator-password.txt"
fi

if [ ! -x build/bin/QuorvelDesk ]; then
  echo "The desk (QuorvelDesk) is not built yet: the server runs alone. Ctrl-C stops it."
  wait "$server_pid"
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display (DISPLAY is not set): the desk needs a graphical session. The server runs alone; Ctrl-C stops it." >&2
  wait "$server_pid"
  exit 0
fi
build/bin/QuorvelDesk
