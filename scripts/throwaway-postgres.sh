#!/usr/bin/env bash
# A PostgreSQL cluster of its own for the tests, in a folder of its own:
#   throwaway-postgres.sh start DIR   creates and starts it, prints its URL
#   throwaway-postgres.sh stop DIR    stops it and removes DIR
# It listens only on a Unix socket inside DIR. PostgreSQL will not run as root: run
# as root, the cluster belongs to the unprivileged system user "postgres".
set -euo pipefail
action=${1:?start or stop}
dir=${2:?folder}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "PostgreSQL's server programs are missing (package postgresql)" >&2; exit 1; }
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
case "$action" in
start)
  mkdir -p "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  as_owner "$bin/initdb" -D "$dir/data" -U quorvel -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-c listen_addresses= -k $dir -p 5432 -c fsync=off -c max_connections=200" start >/dev/null
  as_owner "$bin/createdb" -h "$dir" -p 5432 -U quorvel quorvel
  echo "postgresql:///quorvel?host=$dir&port=5432&user=quorvel"
  ;;
stop)
  [ -d "$dir/data" ] && as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null || true
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
