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
# QUORVEL_UPDATE_PUBLIC_KEY names the publisher's key (scripts/make-update-key.sh) that
# the desk checks update packages with; a build folder keeps the one it was given.
key=()
if [ -n "${QUORVEL_UPDATE_PUBLIC_KEY:-}" ]; then key=(-DQUORVEL_UPDATE_PUBLIC_KEY="$QUORVEL_UPDATE_PUBLIC_KEY"); fi
cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING="$with_tests" -DQUORVEL_BUILD_BENCH="$with_tests" "${key[@]}"
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build build --parallel "$(nproc)" "${targets[@]}"
