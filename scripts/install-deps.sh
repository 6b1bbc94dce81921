#!/usr/bin/env bash
# Installs, on Debian 12, the packages that building and running the desk and
# the server need and that this machine lacks; with --postgres also a PostgreSQL
# server for a local database, with --tests also what the tests and benchmarks need.
# Run as root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ninja-build
  libgrpc++-dev protobuf-compiler-grpc libprotobuf-dev protobuf-compiler
  libsqlite3-dev libmicrohttpd-dev
  # a chain's database may be PostgreSQL, reached through libpq and backed up with pg_dump
  libpq-dev postgresql-client
  # the SMS gateway library speaks HTTP(S) with libcurl; it and the reference gateway read JSON
  libcurl4-openssl-dev nlohmann-json3-dev
  # the server keeps passwords as PBKDF2 hashes (libcrypto)
  libssl-dev
  qt6-base-dev
  # the sign-in summary's chart
  qt6-charts-dev
  # TextToSpeech's CMake package needs Qt6QmlIntegration from qt6-declarative-dev
  qt6-multimedia-dev qt6-speech-dev qt6-declarative-dev
  gstreamer1.0-plugins-good
  speech-dispatcher speech-dispatcher-espeak-ng qt6-speech-speechd-plugin
  fonts-wqy-microhei
  # the worksheet reader: .xls through FreeXL, .xlsx unzipped with minizip
  libfreexl-dev libminizip-dev
)
if [ "${1:-}" = "--postgres" ]; then
  packages+=(postgresql)
fi
if [ "${1:-}" = "--tests" ]; then
  packages+=(
    libgtest-dev libgmock-dev
    # the suites run on a throwaway PostgreSQL cluster as well as on SQLite
    postgresql
    # the TLS test makes its certificate with it; the update tests sign packages with it
    openssl
    # the update package script zips a build's programs
    zip
    # the ticket printer's test reads its PDF back with pdftotext
    poppler-utils
    # the printer list's test runs a CUPS scheduler of its own with PDF printers
    cups printer-driver-cups-pdf
    # the export tests read the worksheets back with it
    libreoffice-calc-nogui
    # the pinyin table's generator reads characters with uconv; a test runs it
    icu-devtools
    # the SQL translator's fuzz target is built with clang's libFuzzer (scripts/fuzz.sh)
    clang libclang-rt-14-dev
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]}" >&2
  echo "run this script as root to install them (apt-get install)" >&2
  exit 1
fi
echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
