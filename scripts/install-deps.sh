#!/usr/bin/env bash
# Installs every Debian package that building, testing and running TEVRA needs.
# Idempotent: packages already present are skipped, so a second run costs seconds.
#   --packaging   also the tools that build and check the Debian package (scripts/package.sh)
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6printsupport6 qt6-serialport-dev libqt6svg6 qt6-svg-dev
  qt6-translations-l10n libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libdxflib-dev
  libproj-dev proj-data proj-bin libgdal-dev gdal-bin libeigen3-dev
  fonts-wqy-zenhei
  poppler-utils xvfb xauth
  clang clang-format libclang-rt-14-dev
)
if [ "${1:-}" = "--packaging" ]; then
  packages+=(dpkg-dev lintian desktop-file-utils appstream man-db gzip file gdal-bin)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
