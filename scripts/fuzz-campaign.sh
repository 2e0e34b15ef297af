#!/usr/bin/env bash
# A fuzz campaign: every target for SECONDS (default 1800), two at a time (the machine's two
# cores: nothing else should run meanwhile), each from its seed corpus with the new inputs it
# finds kept in a work folder outside the repository. Prints one line per target: its
# executions, its time and its findings (crash, leak, timeout and out-of-memory files), which
# stay in the work folder for a regression case and a fix.
#   bash scripts/fuzz-campaign.sh [SECONDS] [WORK_DIR] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-1800}
work=${2:-/tmp/quillane-fuzz-campaign}
shift $(( $# > 2 ? 2 : $# ))
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLANE_BUILD_FUZZERS=ON -DQUILLANE_BUILD_TESTS=OFF -DQUILLANE_BUILD_GUI=OFF >/dev/null
cmake --build "$build" -j2 >/dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for target in "$build"/fuzz/*_fuzz; do targets+=("$(basename "$target" _fuzz)"); done
fi

# Runs one target to its time, starting again after a finding (libFuzzer stops at the first),
# so that the target still gets its whole time.
run_target() {
  local name=$1 dir=$work/$1 deadline=$((SECONDS + seconds)) round=0 left extra=()
  mkdir -p "$dir/corpus" "$dir/findings"
  [[ -f fuzz/$name.dict ]] && extra+=("-dict=fuzz/$name.dict")
  while (( (left = deadline - SECONDS) > 0 )); do
    round=$((round + 1))
    "$build/fuzz/${name}_fuzz" -max_total_time="$left" -timeout=10 -rss_limit_mb=2048 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$dir/findings/" "${extra[@]}" \
      "$dir/corpus" "fuzz/corpus/$name" >"$dir/round$round.log" 2>&1 || true
  done
}

summary() {
  local name=$1 dir=$work/$1 runs=0 log n
  for log in "$dir"/round*.log; do
    n=$(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' || true)
    runs=$((runs + ${n:-0}))
  done
  printf '%-18s %12d executions %6d s %3d findings\n' "$name" "$runs" "$seconds" \
    "$(find "$dir/findings" -type f | wc -l)"
}

for ((i = 0; i < ${#targets[@]}; i += 2)); do
  run_target "${targets[i]}" &
  if (( i + 1 < ${#targets[@]} )); then run_target "${targets[i + 1]}" & fi
  wait
done
for name in "${targets[@]}"; do summary "$name"; done
