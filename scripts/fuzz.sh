#!/usr/bin/env bash
# Fuzzes, with clang's libFuzzer built with its sanitizers into build-fuzz/, for a
# bounded time in all (seconds, default 60): the SQL translator (half of it: it
# faces the network), the worksheet reader (a third) and the settings file reader
# (the rest). Each target starts from fuzz/corpus/<target>/seeds; an input that
# crashes, hangs or fails the target's check is written to
# fuzz/corpus/<target>/regressions, which the ordinary tests replay: keep it.
#
# Given a seed as well, each target makes a fixed number of runs from that seed
# and the seeds alone, with address randomisation off where the system allows: the
# test command uses this, so its runs vary as little as they can from one test run
# to the next. Without a seed, each call explores afresh from what earlier calls
# found; that is how new findings are looked for.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
seed="${2:-}"
targets=(translator_fuzz worksheet_fuzz profile_file_fuzz)
shares=($((seconds / 2)) $((seconds / 3)) $((seconds - seconds / 2 - seconds / 3)))
# Runs per target with a seed: well inside each share on a busy 2-core machine.
seeded_runs=(40000 1500 1000)
generator=()
if [ ! -f build-fuzz/CMakeCache.txt ] && command -v ninja >/dev/null; then generator=(-G Ninja); fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=OFF -DQUORVEL_BUILD_BENCH=OFF -DQUORVEL_BUILD_FUZZ=ON >/dev/null
cmake --build build-fuzz --parallel "$(nproc)" --target "${targets[@]}"
# Leaks inside system libraries we cannot mend are listed there, each with its reason.
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan-suppressions.txt${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# With a seed, addresses are not randomised where the system allows it: the targets'
# paths may depend on where things lie in memory, and so would what the fuzzer keeps.
fixed_layout=()
if [ -n "$seed" ] && setarch "$(uname -m)" -R true 2>/dev/null; then fixed_layout=(setarch "$(uname -m)" -R); fi
failed=()
for i in "${!targets[@]}"; do
  target="${targets[$i]}"
  # New inputs that reach new code go to build-fuzz/corpus; the tree keeps only seeds and findings.
  corpus="build-fuzz/corpus/$target"
  repeatable=()
  if [ -n "$seed" ]; then
    corpus="build-fuzz/corpus-seeded/$target"
    rm -rf "$corpus"
    # Reloading the corpus every second would make the runs depend on the clock.
    repeatable=(-seed="$seed" -runs="${seeded_runs[$i]}" -reload=0)
  fi
  mkdir -p "$corpus" "fuzz/corpus/$target/regressions"
  echo "fuzzing $target for $((shares[i] > 0 ? shares[i] : 1)) s"
  # The run's chatter goes to a log; what it found is repeated at the end, where a CI
  # log's tail shows it, with the input in Base64 so it can be kept from there too.
  log="build-fuzz/$target.log"
  if "${fixed_layout[@]}" build-fuzz/bin/"$target" "$corpus" "fuzz/corpus/$target/seeds" "fuzz/corpus/$target/regressions" \
    -max_total_time="$((shares[i] > 0 ? shares[i] : 1))" "${repeatable[@]}" -timeout=10 -rss_limit_mb=1024 \
    -artifact_prefix="fuzz/corpus/$target/regressions/" -print_final_stats=1 >"$log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units)' "$log" || true
  else
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  for target in "${failed[@]}"; do
    echo "== $target found:" >&2
    grep -aE 'fault|ERROR|SUMMARY|Test unit written|Base64' "build-fuzz/$target.log" | cut -c1-2000 >&2 || tail -20 "build-fuzz/$target.log" >&2
  done
  echo "fuzzing found faults in: ${failed[*]} (inputs in fuzz/corpus/<target>/regressions)" >&2
  exit 1
fi
