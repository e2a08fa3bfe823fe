#!/usr/bin/env bash
# Builds the fuzz targets of the file readers with clang and libFuzzer (in
# build-fuzz/) and runs each for a given time, starting from its seeds.
#   scripts/fuzz.sh [SEGUNDOS] [fuzz_xlsx fuzz_texto ...]
#   scripts/fuzz.sh --compilar   (only builds them: what the test script checks)
# Inputs that crash a target are left in build-fuzz/hallazgos/<target>/; once
# mended, copy them into fuzz/semillas/<target>/ so every test run keeps them.
set -euo pipefail
cd "$(dirname "$0")/.."
SEGUNDOS="${1:-60}"
[ $# -gt 0 ] && shift
SOLO_COMPILAR=0
if [ "$SEGUNDOS" = "--compilar" ]; then
  SOLO_COMPILAR=1
fi
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
BUILD="${FUZZ_BUILD_DIR:-build-fuzz}"
command -v clang++ >/dev/null || { echo "clang++ no está instalado: los objetivos de fuzz necesitan clang"; exit 1; }
objetivos=("$@")
if [ ${#objetivos[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do objetivos+=("$(basename "$f" .cpp)"); done
fi
if [ ! -f "$BUILD/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPELN_FUZZ=ON -DPELN_BUILD_TESTS=OFF -DPELN_BUILD_BENCH=OFF
fi
cmake --build "$BUILD" -j"${FUZZ_JOBS:-4}" --target "${objetivos[@]}" peln-lector
[ "$SOLO_COMPILAR" = 1 ] && exit 0
for o in "${objetivos[@]}"; do
  echo "== $o ($SEGUNDOS s)"
  mkdir -p "$BUILD/corpus/$o" "$BUILD/hallazgos/$o"
  "$BUILD/fuzz/$o" "$BUILD/corpus/$o" "fuzz/semillas/$o" -max_total_time="$SEGUNDOS" -rss_limit_mb=2048 \
    -timeout=30 -artifact_prefix="$BUILD/hallazgos/$o/"
done
