#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL cluster in a folder: pg.sh start|stop DIR [durable].
# On start it writes the test connection string to DIR/url. The tests' cluster runs with fsync
# off; "durable" keeps the server's default durability (fsync on), for measurements (bench_pg).
set -euo pipefail
accion="$1"
dir="$2"
durabilidad="-c fsync=off"
if [ "${3:-}" = durable ]; then durabilidad=""; fi
bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"

como() { # runs a command as the cluster's owner (initdb refuses root)
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$accion" in
start)
  rm -rf "$dir"
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres "$dir"
    # The postgres user must reach the folder; fall back to /tmp where a parent is closed to it.
    if ! runuser -u postgres -- test -w "$dir"; then
      real="$(mktemp -d /tmp/peln-pg.XXXXXX)"
      chown postgres "$real"
      rmdir "$dir"
      ln -s "$real" "$dir"
    fi
  fi
  datos="$(readlink -f "$dir")/datos"
  port=$(( 20000 + RANDOM % 20000 ))
  como "$bin/initdb" -D "$datos" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
  como "$bin/pg_ctl" -D "$datos" -l "$datos/../pg.log" -o "-p $port -k $(readlink -f "$dir") -c listen_addresses=127.0.0.1 $durabilidad -c max_connections=200" -w start >/dev/null
  como "$bin/createdb" -h 127.0.0.1 -p "$port" -U postgres peln_pruebas
  echo "postgresql://postgres@127.0.0.1:$port/peln_pruebas" > "$dir/url"
  ;;
stop)
  datos="$(readlink -f "$dir")/datos"
  if [ -d "$datos" ]; then como "$bin/pg_ctl" -D "$datos" -m fast -w stop >/dev/null 2>&1 || true; fi
  ;;
esac
