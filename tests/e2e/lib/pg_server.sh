#!/usr/bin/env bash
# A PostgreSQL 15 server of the tests' own, in a folder of its own, reached on a Unix socket there:
#   pg_server.sh start DIR   makes and starts it; prints the connection URI (database "factory")
#   pg_server.sh stop DIR    stops it (fast: open connections are cut, as a crashed server's are)
#   pg_server.sh again DIR   starts the stopped server again
# The server refuses to run as root: under root it runs as the user postgres (the package makes
# that user), else as the user running the tests. Trust on the socket only: nothing listens on a
# network port. DIR and the folders above it must be open to that user (chmod 755 a mktemp -d).
set -euo pipefail
action=$1 dir=$2
bin=/usr/lib/postgresql/15/bin
[ -x "$bin/initdb" ] || { echo "pg_server.sh: no PostgreSQL 15 in $bin (Debian package postgresql-15)" >&2; exit 1; }
as_server() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
data=$dir/data sock=$dir/sock
case $action in
start)
  mkdir -p "$dir" "$sock"
  chmod 755 "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres "$dir" "$sock"
  as_server "$bin/initdb" -D "$data" -A trust -U tvu --no-sync -E UTF8 > "$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  "$0" again "$dir"
  as_server "$bin/createdb" -h "$sock" -U tvu factory
  echo "postgresql:///factory?host=$sock&user=tvu"
  ;;
again)
  as_server "$bin/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 30 \
    -o "-k $sock -c listen_addresses='' -c fsync=off -c full_page_writes=off" start > /dev/null ||
    { cat "$dir/server.log" >&2; exit 1; }
  ;;
stop)
  as_server "$bin/pg_ctl" -D "$data" -m fast -w stop > /dev/null 2>&1 || true
  ;;
*)
  echo "pg_server.sh start|stop|again DIR" >&2; exit 2
  ;;
esac
