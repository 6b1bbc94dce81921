#!/usr/bin/env bash
# Configures and builds into build/ (binaries in build/bin/): everything, or the
# targets named. --without-tests leaves the tests and benchmarks out of the build.
set -euo pipefail
cd "$(dirname "$0")/.."
with_tests=ON
if [ "${1:-}" = "--without-tests" ]; then
  with_tests=OFF
  shift
fi
# Ninja when it is there; a build folder keeps the generator it was made with.
generator=()
if [ ! -f build/CMakeCache.txt ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING="$with_tests" -DQUORVEL_BUILD_BENCH="$with_tests"
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build --parallel "$(nproc)" "${targets[@]}"
