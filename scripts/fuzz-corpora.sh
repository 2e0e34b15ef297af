#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one over its committed seed corpus for a
# bounded number of inputs (the test command runs this after the test suite). New inputs go to
# a scratch directory, never into fuzz/corpus. Usage: scripts/fuzz-corpora.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20000}
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLANE_BUILD_FUZZERS=ON -DQUILLANE_BUILD_TESTS=OFF -DQUILLANE_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
targets=("$build"/fuzz/*_fuzz)
[[ -x ${targets[0]} ]] || { echo "fuzz: no fuzz target was built"; exit 1; }
for target in "${targets[@]}"; do
  name=$(basename "$target" _fuzz)
  # A missing or empty corpus would leave the run to random inputs alone and still pass.
  [[ -n $(ls -A "fuzz/corpus/$name" 2>/dev/null) ]] ||
    { echo "fuzz: fuzz/corpus/$name is empty"; exit 1; }
  extra=()
  [[ -f fuzz/$name.dict ]] && extra+=("-dict=fuzz/$name.dict")
  # A target whose every input writes and reads files runs fewer inputs (fuzz/NAME.runs).
  target_runs=$runs
  [[ -f fuzz/$name.runs ]] && target_runs=$(($(cat "fuzz/$name.runs") < runs ? $(cat "fuzz/$name.runs") : runs))
  mkdir -p "$scratch/$name"
  echo "fuzz: $name, $target_runs runs over fuzz/corpus/$name"
  "$target" -runs="$target_runs" -timeout=10 -rss_limit_mb=2048 -max_len=65536 "${extra[@]}" \
    "$scratch/$name" "fuzz/corpus/$name" 2>"$scratch/$name.log" \
    || { tail -n 40 "$scratch/$name.log"; echo "fuzz: $name failed"; exit 1; }
done
echo "fuzz: every target ran its corpus cleanly"
