#!/usr/bin/env bash
# Builds and runs every speed and memory measurement of bench/ (never part of the tests).
# Usage: scripts/bench.sh [program ...]   e.g. scripts/bench.sh bench_red bench_erlang
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
BUILD="${BUILD_DIR:-build}"
programas=("$@")
if [ ${#programas[@]} -eq 0 ]; then
  programas=(bench_numeros bench_dataset bench_erlang bench_anillos bench_reporte bench_carga bench_descargue bench_red)
fi
for p in "${programas[@]}"; do
  echo "== $p"
  "$BUILD/bench/$p"
done
echo "== bench_libro frente a openpyxl"
bash bench/libro.sh "$BUILD"
