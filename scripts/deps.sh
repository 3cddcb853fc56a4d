#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Lumora needs.
# Idempotent: installs only what is missing and refreshes the package lists at
# most once per run, and only when something must be installed.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang-format clang libclang-rt-14-dev
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins libqt6svg6
  libgl-dev libxkbcommon-dev
  # codecs and metadata
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libtiff-dev libgif-dev libopenjp2-7-dev
  libraw-dev libexiv2-dev libwebp-dev libheif-dev
  # fonts: "Arial" resolves to Liberation Sans through fontconfig
  fonts-liberation2 fontconfig libfontconfig-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libimage-exiftool-perl xvfb xauth imagemagick libvips-tools libjpeg-turbo-progs
  # independent encoders and decoders that tests check our codecs against
  python3-pil libtiff-tools webp libheif-examples libopenjp2-tools
  # PDF checks: structure (qpdf), document information and rendering (poppler-utils)
  qpdf poppler-utils
  # the desktop entry's check
  desktop-file-utils
  # the whole-process benchmark's peers and its measuring (bench/compare.sh)
  graphicsmagick time
  # the optional plug-in module for the remaining input formats
  libgraphicsmagick++1-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "deps: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
