#!/usr/bin/env bash
# One bench_pg pair with every statement the server runs logged, the run split by step:
#   perfil_pg.sh DIR [TOP]
# DIR is a cluster started by scripts/pg.sh (its url and pg.log are there); the cluster's logging
# settings are set back when done. The build must be in build/.
set -euo pipefail
dir="$1"
top="${2:-20}"
raiz="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)"
url="$(cat "$dir/url")"
registro="$(readlink -f "$dir")/pg.log"
copia="$(mktemp)"
sql() { "$bin/psql" "$url" -qAt "$@" >/dev/null; }
devolver() {
  sql -c "ALTER SYSTEM RESET log_min_duration_statement" -c "ALTER SYSTEM RESET log_line_prefix" \
    -c "SELECT pg_reload_conf()"
  rm -f "$copia"
}
trap devolver EXIT
sql -c "ALTER SYSTEM SET log_min_duration_statement = 0" -c "ALTER SYSTEM SET log_line_prefix = '%m [%p] '" \
  -c "SELECT pg_reload_conf()"
sleep 0.5
desde=$(stat -c %s "$registro")
PELN_MARCAS=1 "$raiz/build/bench/bench_pg" --veces 1 --pg "$url" | grep -E '^par|^ +(corrida|preparar|paso)'
tail -c +$((desde + 1)) "$registro" > "$copia"
python3 "$raiz/scripts/perfil_pg.py" "$copia" "$top"
