#!/usr/bin/env bash
# Installs what is missing, builds, starts a local quorvel-server on the embedded
# database in ./data, and starts the desk against it. With --postgres the server keeps
# the data in a local PostgreSQL cluster instead, started with it.
set -euo pipefail
cd "$(dirname "$0")/.."
postgres=false
[ "${1:-}" = "--postgres" ] && postgres=true
if $postgres; then scripts/install-deps.sh --postgres; else scripts/install-deps.sh; fi
scripts/build.sh --without-tests quorvel-server quorvel-sql QuorvelDesk

# The data, the log and the first operator's password are this user's alone.
umask 077
data="$PWD/data"
server_log="$data/server.log"
mkdir -p "$data" && chmod 700 "$data"

# The reference SMS gateway's account for this desk, made once with 100 yuan on it. Its
# password is QUORVEL_SMS_PASSWORD when set, otherwise generated once and kept in
# data/sms-password.txt; the desk's settings take both, as it passes them on every send.
sms_account=quorvel-desk
sms_password_file="$data/sms-password.txt"
sms_password=${QUORVEL_SMS_PASSWORD:-}
if [ -z "$sms_password" ] && [ -f "$sms_password_file" ]; then sms_password=$(head -n 1 "$sms_password_file"); fi
if ! grep -q "^$sms_account"$'\t' "$data/sms-gateway/accounts" 2>/dev/null; then
  if [ -z "$sms_password" ]; then
    sms_password=$(head -c 15 /dev/urandom | base64 | tr '+/' 'xy')
    printf '%s\n' "$sms_password" >"$sms_password_file"
  fi
  QUORVEL_SMS_PASSWORD=$sms_password build/bin/quorvel-server --data-dir "$data" \
    --sms-account "$sms_account" --sms-balance 100
fi
desk_settings=build/bin/tovra.ini
if [ -n "$sms_password" ] && [ -f "$desk_settings" ] && ! grep -qi '^\[sms\]' "$desk_settings"; then
  chmod 600 "$desk_settings"
  printf '\n[Sms]\nSmsSerialNumber=%s\nSmsPassword=%s\n' "$sms_account" "$sms_password" >>"$desk_settings"
fi

# The cluster runs as the unprivileged "postgres" user when this runs as root, so it lives
# where that user may go, not in the owner-only data folder.
cluster="$data/postgres"
[ "$(id -u)" -eq 0 ] && cluster=/var/lib/postgresql/quorvel-desk
database=()
if $postgres; then
  database=(--database "$(scripts/local-postgres.sh start "$cluster")")
  trap 'scripts/local-postgres.sh stop "$cluster"' EXIT
fi
build/bin/quorvel-server --data-dir "$data" "${database[@]}" --sms-gateway >"$server_log" 2>&1 &
server_pid=$!
trap 'kill $server_pid 2>/dev/null; wait $server_pid 2>/dev/null || true
      if $postgres; then scripts/local-postgres.sh stop "$cluster"; fi' EXIT INT TERM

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
if [ -f "$sms_password_file" ]; then
  echo "SMS: gateway account $sms_account, password in $sms_password_file (also in $desk_settings, [Sms])"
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
