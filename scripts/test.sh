#!/usr/bin/env bash
# Installs what is missing, builds, runs every test, then fuzzes for at most a minute
# (scripts/fuzz.sh with a seed, so the runs vary as little as they can).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600
cd ..
scripts/fuzz.sh 60 1
