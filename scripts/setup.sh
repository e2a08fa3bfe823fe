#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: quick when everything is already present.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build ccache pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libqscintilla2-qt6-dev qt6-translations-l10n
  libsodium-dev libfreexl-dev libzip-dev libshp-dev libgif-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  postgresql libpq-dev sqlite3 libsqlite3-dev
  bc xvfb xauth poppler-utils libreoffice-calc-nogui libreoffice-writer-nogui python3-openpyxl
  # Arial's metrics under a free name: the report painter asks for it by name.
  fonts-liberation
)

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Instalando paquetes: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
