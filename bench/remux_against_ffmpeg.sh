#!/usr/bin/env bash
# Making a recording into MP4 against ffmpeg's own remux of the same file
# (`ffmpeg -i X.flv -c copy -movflags +faststart X.mp4`), one after the other in alternation.
# The recordings are made here by quillane-cli from the local demo site, about 1 GiB each:
#   8M     the demo clip's frames padded to 8 Mbit/s, looped: a recording of an ordinary rate
#   clip   the demo clip itself, looped (320x180, tiny frames): ten hours and 2.6 million frames,
#          the most an MP4's index can hold per byte of a recording
# Prints each one's median wall time and peak memory, and the ratio of the wall times; the target
# is at most 1.5, and the memory of the remux itself bounded. The build must have the benchmarks
# on (-DQUILLANE_BUILD_BENCHMARKS=ON) and be Release:
#   bash bench/remux_against_ffmpeg.sh [BUILD_DIR] [RUNS]      (default build/bench, 3 runs)
# The files go into a new folder under QUILLANE_BENCH_DIR (default /tmp): 2 GiB and their MP4s.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
build=${1:-build/bench}
runs=${2:-3}
cli=$build/src/cli/quillane-cli
site=$build/demo/quillane-demo-site
remux=$build/bench/bench_remux_file
size=${QUILLANE_BENCH_SIZE:-1G}
for program in "$cli" "$site" "$remux"; do
  [[ -x $program ]] || { echo "build $program first (Release, benchmarks on)" >&2; exit 2; }
done
command -v ffmpeg >/dev/null || { echo "ffmpeg is missing (scripts/install-deps.sh)" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "GNU time is missing (scripts/install-deps.sh)" >&2; exit 2; }

source bench/demo_site.sh
bench_folder remux-bench
declare -A rooms=([8M]=800201 [clip]=800200)
start_demo_site "$site" --room "${rooms[clip]}:unpaced,end-after-bytes=$size" \
  --room "${rooms[8M]}:unpaced,bit-rate=8M,end-after-bytes=$size"

# "SECONDS PEAK_KIB" of one run of a command.
measure() {
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/err" ||
    { echo "failed: $* ($(cat "$work/err"))" >&2; exit 1; }
  cat "$work/time"
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "runs $runs; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
met=yes
for stream in 8M clip; do
  flv=$work/$stream.flv
  "$cli" --site "$origin" --ca-file "$work/ca.pem" record "${rooms[$stream]}" -o "$flv" \
    --no-retry 2>/dev/null
  frames=$(ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of csv=p=0 "$flv" |
    awk '{ n += $1 } END { print n }')
  ours=() theirs=()
  for ((i = 0; i < runs; i++)); do
    rm -f "$work/$stream.mp4"
    ours+=("$(measure "$remux" "$flv")")
    rm -f "$work/$stream.mp4"
    theirs+=("$(measure ffmpeg -nostdin -v error -y -i "$flv" -c copy -movflags +faststart \
      "$work/$stream.mp4")")
  done
  t_ours=$(printf '%s\n' "${ours[@]}" | cut -d' ' -f1 | median)
  t_theirs=$(printf '%s\n' "${theirs[@]}" | cut -d' ' -f1 | median)
  m_ours=$(printf '%s\n' "${ours[@]}" | cut -d' ' -f2 | median)
  m_theirs=$(printf '%s\n' "${theirs[@]}" | cut -d' ' -f2 | median)
  printf '%-5s %s MiB, %s frames\n' "$stream" "$(($(stat -c %s "$flv") / 1048576))" "$frames"
  printf '%-5s quillane remux   median %6.2f s, peak %6.1f MiB\n' "$stream" "$t_ours" \
    "$(awk -v k="$m_ours" 'BEGIN { print k / 1024 }')"
  printf '%-5s ffmpeg -c copy   median %6.2f s, peak %6.1f MiB\n' "$stream" "$t_theirs" \
    "$(awk -v k="$m_theirs" 'BEGIN { print k / 1024 }')"
  awk -v s="$stream" -v a="$t_ours" -v b="$t_theirs" 'BEGIN {
    r = a / b; printf "%-5s ratio %.3f (target at most 1.5: %s)\n", s, r, (r <= 1.5 ? "met" : "missed")
    exit (r > 1.5)
  }' || met=no
  rm -f "$flv" "$work/$stream.mp4"
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "target at most 1.5 for both: $([[ $met == yes ]] && echo met || echo missed)"
