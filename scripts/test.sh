#!/usr/bin/env bash
# Installs what is missing, builds, checks the formatting and runs every test:
# first on SQLite, then the database tests again on a throwaway PostgreSQL cluster.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
bash scripts/build.sh
BUILD="${BUILD_DIR:-build}"

echo "== Formato (clang-format)"
git ls-files -z 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'examples/*.cpp' 'examples/*.h' \
  | xargs -0 -r clang-format --dry-run --Werror

# The fuzz targets are built with clang (scripts/fuzz.sh), which reads the code
# differently from the compiler above: build them here too, in their own folder,
# so that what only clang refuses is found now. Only those targets and what they
# use; the compiler cache makes an unchanged tree cheap.
if command -v clang++ >/dev/null; then
  echo "== Objetivos de fuzz con clang"
  FUZZ_BUILD_DIR="${FUZZ_BUILD_DIR:-$BUILD-fuzz}" FUZZ_JOBS="$(nproc)" bash scripts/fuzz.sh --compilar
fi

echo "== Pruebas en SQLite"
(cd "$BUILD" && ctest --output-on-failure -j"$(nproc)" -LE fuzz)

# Each fuzz target once over its seeds and the crash files found so far (seconds).
echo "== Semillas de fuzz"
(cd "$BUILD" && ctest --output-on-failure -j"$(nproc)" -L fuzz)

echo "== Pruebas en PostgreSQL"
bash scripts/pg.sh start "$ROOT/$BUILD/pg"
trap 'bash "$ROOT/scripts/pg.sh" stop "$ROOT/$BUILD/pg"' EXIT
export TEST_PG_URL
TEST_PG_URL="$(cat "$ROOT/$BUILD/pg/url")"
(cd "$BUILD" && ctest --output-on-failure -j"$(nproc)" -L pg)
