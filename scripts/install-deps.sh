#!/usr/bin/env bash
# Installs, on Debian 12, the packages the build, the tests and the desk need
# and that this machine lacks. Run as root (or with sudo available).
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  libgrpc++-dev protobuf-compiler-grpc libprotobuf-dev protobuf-compiler
  libsqlite3-dev
  qt6-base-dev
  qt6-multimedia-dev qt6-speech-dev qt6-declarative-dev
  gstreamer1.0-plugins-good
  speech-dispatcher speech-dispatcher-espeak-ng qt6-speech-speechd-plugin
  espeak-ng sox poppler-utils
  fonts-wqy-microhei
  libgtest-dev libbenchmark-dev openssl
  # the export tests read the worksheets back with it
  libreoffice-calc-nogui
  # the pinyin table's generator reads characters with uconv; a test runs it
  icu-devtools
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
