#!/usr/bin/env bash
# A PostgreSQL cluster in a folder of its own, for a desk's data or the tests:
#   local-postgres.sh start DIR [SERVER OPTION...]   creates it the first time, starts it, prints its URL
#   local-postgres.sh stop DIR                       stops it; its data stays in DIR
# It listens only on a Unix socket inside DIR, which only its owner and root can open.
# PostgreSQL will not run as root: run as root, the cluster belongs to the unprivileged
# system user "postgres".
set -euo pipefail
action=${1:?start or stop}
dir=${2:?folder}
shift 2
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "PostgreSQL's server programs are missing (package postgresql)" >&2; exit 1; }
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
case "$action" in
start)
  mkdir -p "$dir"
  chmod 700 "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  fresh=false
  if [ ! -f "$dir/data/PG_VERSION" ]; then
    as_owner "$bin/initdb" -D "$dir/data" -U quorvel -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log"
    fresh=true
  fi
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-c listen_addresses= -k $dir -p 5432 -c max_connections=200 $*" start >/dev/null
  $fresh && as_owner "$bin/createdb" -h "$dir" -p 5432 -U quorvel quorvel
  echo "postgresql:///quorvel?host=$dir&port=5432&user=quorvel"
  ;;
stop)
  [ -d "$dir/data" ] && as_owner "$bin/pg_ctl" -D "$dir/data" -m fast stop >/dev/null || true
  ;;
*)
  echo "usage: $0 start|stop DIR [SERVER OPTION...]" >&2
  exit 2
  ;;
esac
