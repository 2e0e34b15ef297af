#!/usr/bin/env bash
# The recorder as a process against the download alone: `quillane-cli record --no-retry` and
# curl's own program (`curl -o`, HTTP/1.1, the same CA file) take the same stream of the local
# HTTPS demo site, one after the other in alternation. Two streams, each 200 MiB of FLV sent as
# fast as the connection takes it and then ended by the site:
#   clip   the demo clip's own tags (about 420 bytes each): what a tag costs
#   8M     video frames padded to 8 Mbit/s of stream time (about 40 KiB each): what a byte costs
# Prints each program's median CPU time (user + sys) per MiB written, for each stream, and their
# ratio; the target is at most 1.2 for both.
#   bash bench/record_against_curl.sh [BUILD_DIR] [RUNS] [BASELINE_CLI]
# (default build/release, 10 runs). With BASELINE_CLI, an earlier quillane-cli records in the same
# alternation, for a before-and-after figure in one run. The files go into a new folder under
# QUILLANE_BENCH_DIR (default /tmp), one at a time. CPU time, not wall time, is compared: the
# machine may be shared. Build BUILD_DIR in Release first, and never run this beside a fuzzer or a
# build.
set -euo pipefail
shopt -s inherit_errexit  # a failed run inside $(...) ends the script
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-10}
baseline=${3:-}
cli=$build/src/cli/quillane-cli
site=$build/demo/quillane-demo-site
size=200M
command -v curl >/dev/null || { echo "curl is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
[[ -x $cli && -x $site ]] || { echo "build $build first (Release)" >&2; exit 2; }

source bench/demo_site.sh
bench_folder record-bench
declare -A rooms=([clip]=800100 [8M]=800101)
start_demo_site "$site" --room "${rooms[clip]}:unpaced,end-after-bytes=$size" \
  --room "${rooms[8M]}:unpaced,bit-rate=8M,end-after-bytes=$size"

# "USER_MS SYS_MS BYTES" of one run of a command that writes the file $work/take.flv: the CPU
# times from the shell's own accounting of its waited-for children (bash's `times`, to the
# millisecond), in a subshell whose only child it is. `times` writes straight to a file: in a
# pipe or a command substitution it would run in a fresh process, which has no children.
measure() {
  (
    "$@" >/dev/null 2>"$work/err" || { echo "failed: $* ($(cat "$work/err"))" >&2; exit 1; }
    times >"$work/times"
  )
  [[ $(head -c 3 "$work/take.flv") == FLV ]] || { echo "no FLV from: $*" >&2; exit 1; }
  tail -1 "$work/times" | awk -v bytes="$(stat -c %s "$work/take.flv")" '{
    split($1, u, /[ms]/); split($2, s, /[ms]/)
    printf "%.0f %.0f %d\n", (u[1] * 60 + u[2]) * 1000, (s[1] * 60 + s[2]) * 1000, bytes
  }'
  rm -f "$work/take.flv"
}
record() {  # CLI ROOM
  measure "$1" --site "$origin" --ca-file "$work/ca.pem" record "$2" -o "$work/take.flv" \
    --no-retry --force
}
download() {  # ADDRESS
  measure curl --http1.1 --cacert "$work/ca.pem" -sS -o "$work/take.flv" "$1"
}

# The median of CPU milliseconds per MiB over the runs' "USER SYS BYTES" lines, then the medians
# of user and sys alone (where a difference lies) and of the size in MiB.
summary() {
  printf '%s\n' "$@" | awk '{
    mib = $3 / 1048576; total[NR] = ($1 + $2) / mib; user[NR] = $1 / mib; sys[NR] = $2 / mib
    size[NR] = mib
  }
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j-1] > a[j]; j--) { t = a[j]; a[j] = a[j-1]; a[j-1] = t }
    return (n % 2) ? a[(n+1)/2] : (a[n/2] + a[n/2+1]) / 2
  }
  END { printf "%.3f %.3f %.3f %.1f\n", median(total, NR), median(user, NR), median(sys, NR), median(size, NR) }'
}

echo "runs $runs, streams of $size from 127.0.0.1 over HTTPS; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
met=yes
for stream in clip 8M; do
  room=${rooms[$stream]}
  address=$("$cli" --site "$origin" --ca-file "$work/ca.pem" room "$room" --url)
  ours=() theirs=() before=()
  for ((i = 0; i < runs; i++)); do
    ours+=("$(record "$cli" "$room")")
    theirs+=("$(download "$address")")
    if [[ -n $baseline ]]; then before+=("$(record "$baseline" "$room")"); fi
  done
  read -r m_ours u_ours s_ours size_ours <<<"$(summary "${ours[@]}")"
  read -r m_theirs u_theirs s_theirs size_theirs <<<"$(summary "${theirs[@]}")"
  # Both must have taken the whole stream: the recording is the download with its own metadata.
  awk -v a="$size_ours" -v b="$size_theirs" 'BEGIN { exit (a < b * 0.99 || a > b * 1.01) }' || {
    echo "$stream: the recording ($size_ours MiB) and the download ($size_theirs MiB) differ" >&2
    exit 1
  }
  printf '%-5s quillane-cli record  median %6.3f ms CPU per MiB (user %.3f, sys %.3f), %.1f MiB\n' \
    "$stream" "$m_ours" "$u_ours" "$s_ours" "$size_ours"
  printf '%-5s curl --http1.1 -o    median %6.3f ms CPU per MiB (user %.3f, sys %.3f)\n' \
    "$stream" "$m_theirs" "$u_theirs" "$s_theirs"
  if [[ -n $baseline ]]; then
    read -r m_before u_before s_before _ <<<"$(summary "${before[@]}")"
    printf '%-5s baseline cli record  median %6.3f ms CPU per MiB (user %.3f, sys %.3f), ratio %.3f\n' \
      "$stream" "$m_before" "$u_before" "$s_before" "$(awk -v c="$m_before" -v b="$m_theirs" 'BEGIN { print c / b }')"
  fi
  awk -v s="$stream" -v a="$m_ours" -v b="$m_theirs" 'BEGIN {
    r = a / b; printf "%-5s ratio %.3f (target at most 1.2: %s)\n", s, r, (r <= 1.2 ? "met" : "missed")
    exit (r > 1.2)
  }' || met=no
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "target at most 1.2 for both streams: $([[ $met == yes ]] && echo met || echo missed)"
