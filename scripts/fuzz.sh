#!/usr/bin/env bash
# Fuzzes the SQL translator for a bounded time (seconds, default 60) with clang's
# libFuzzer, built with its sanitizers into build-fuzz/. Seeds come from
# fuzz/corpus/seeds; an input that crashes, hangs or fails the check is written
# to fuzz/corpus/regressions, which sql_tests replays on every test run: keep it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
generator=()
if [ ! -f build-fuzz/CMakeCache.txt ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=OFF -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_FUZZ=ON >/dev/null
cmake --build build-fuzz --parallel "$(nproc)" --target translator_fuzz
# New inputs that reach new code go to build-fuzz/corpus; the tree keeps only seeds and findings.
mkdir -p build-fuzz/corpus
build-fuzz/bin/translator_fuzz build-fuzz/corpus fuzz/corpus/seeds fuzz/corpus/regressions \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -artifact_prefix=fuzz/corpus/regressions/ \
  -print_final_stats=1
