#!/usr/bin/env bash
# Installs what is missing, builds, runs every test (those with a PostgreSQL side on
# a throwaway cluster of their own as well), then fuzzes for at most a minute
# (scripts/fuzz.sh with a seed, so the runs vary as little as they can).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
scripts/build.sh
root=$PWD
postgres_dir=$(mktemp -d /tmp/quorvel-test-postgres.XXXXXX)
trap '"$root/scripts/throwaway-postgres.sh" stop "$postgres_dir"' EXIT
QUORVEL_TEST_POSTGRES=$(scripts/throwaway-postgres.sh start "$postgres_dir")
export QUORVEL_TEST_POSTGRES
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600
cd ..
scripts/fuzz.sh 60 1
