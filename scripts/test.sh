#!/usr/bin/env bash
# Installs what is missing, builds, runs every test, then fuzzes for a minute (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600
cd ..
scripts/fuzz.sh 60
