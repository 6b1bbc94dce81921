#!/usr/bin/env bash
# A PostgreSQL cluster of its own for the tests, in a folder of its own (see local-postgres.sh):
#   throwaway-postgres.sh start DIR   creates and starts it, prints its URL
#   throwaway-postgres.sh stop DIR    stops it and removes DIR
# Nothing in it outlives the tests, so it skips flushing to disk.
set -euo pipefail
here=$(dirname "$0")
action=${1:?start or stop}
dir=${2:?folder}
case "$action" in
start)
  "$here/local-postgres.sh" start "$dir" -c fsync=off
  ;;
stop)
  "$here/local-postgres.sh" stop "$dir" 2>/dev/null || true
  rm -rf "$dir"
  ;;
*)
  echo "usage: $0 start|stop DIR" >&2
  exit 2
  ;;
esac
