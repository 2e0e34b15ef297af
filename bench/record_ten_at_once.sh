#!/usr/bin/env bash
# Ten recordings at once: ten `quillane-cli record` processes, each taking a room of the local
# HTTPS demo site whose stream is padded to 8 Mbit/s and sent at its own pace, for SECONDS of
# stream time; then, as the reference, ten of curl's own downloads of the same streams at once
# for as long. Prints the ten processes' CPU time (user + sys) in all and per MiB, the sum of
# their peak memories (resident) and the largest one, both from GNU time -v.
#   bash bench/record_ten_at_once.sh [BUILD_DIR] [SECONDS]
# (default build/release, 60 s). The files go into a new folder under QUILLANE_BENCH_DIR (default
# /tmp). Build BUILD_DIR in Release first, and never run this beside a fuzzer or a build.
set -euo pipefail
shopt -s inherit_errexit  # a failed step inside $(...) ends the script
cd "$(dirname "$0")/.."
build=${1:-build/release}
seconds=${2:-60}
cli=$build/src/cli/quillane-cli
site=$build/demo/quillane-demo-site
count=10
gnu_time=/usr/bin/time
command -v curl >/dev/null || { echo "curl is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
[[ -x $gnu_time ]] || { echo "GNU time is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
[[ -x $cli && -x $site ]] || { echo "build $build first (Release)" >&2; exit 2; }

source bench/demo_site.sh
bench_folder record-ten
first=800200
start_demo_site "$site" --room "$first-$((first + count - 1)):bit-rate=8M"
connect=(--site "$origin" --ca-file "$work/ca.pem")
addresses=()
for ((i = 0; i < count; i++)); do
  addresses+=("$("$cli" "${connect[@]}" room "$((first + i))" --url)")
done

# "USER_S SYS_S PEAK_KIB" from a report of GNU time -v.
usage_of() {
  awk -F': ' '/User time/ { u = $2 } /System time/ { s = $2 }
    /Maximum resident set size/ { m = $2 } END { print u, s, m }' "$1"
}

# Runs the ten processes of one kind at once: NAME, then the command with ROOM, ADDRESS (the
# room's stream address) and FILE in its words. Prints "CPU_S MIB PEAK_SUM_MIB PEAK_MAX_MIB" of the ten.
run_ten() {
  local name=$1
  shift
  local pids=() i
  for ((i = 0; i < count; i++)); do
    local room=$((first + i)) file=$work/$name-$i.flv words=()
    for word in "$@"; do
      word=${word//ROOM/$room}
      word=${word//ADDRESS/${addresses[$i]}}
      words+=("${word//FILE/$file}")
    done
    "$gnu_time" -v -o "$work/$name-$i.time" "${words[@]}" >/dev/null 2>"$work/$name-$i.err" &
    pids+=($!)
  done
  for i in "${!pids[@]}"; do
    # curl ends its downloads at --max-time with status 28; anything else is a failure.
    wait "${pids[$i]}" || [[ $? == 28 && $name == curl ]] ||
      { echo "$name $i failed: $(cat "$work/$name-$i.err")" >&2; exit 1; }
  done
  for ((i = 0; i < count; i++)); do
    [[ $(head -c 3 "$work/$name-$i.flv") == FLV ]] || { echo "$name $i wrote no FLV" >&2; exit 1; }
    echo "$(usage_of "$work/$name-$i.time") $(stat -c %s "$work/$name-$i.flv")"
    rm -f "$work/$name-$i.flv"
  done | awk '{ cpu += $1 + $2; bytes += $4; sum += $3; if ($3 > max) max = $3 }
    END { printf "%.2f %.1f %.1f %.1f\n", cpu, bytes / 1048576, sum / 1024, max / 1024 }'
}

echo "$count recordings at once of 8 Mbit/s streams from 127.0.0.1 over HTTPS, $seconds s each"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
read -r cpu mib peak_sum peak_max <<<"$(run_ten quillane "$cli" "${connect[@]}" record ROOM \
  -o FILE --no-retry --duration "$seconds")"
read -r c_cpu c_mib c_peak_sum c_peak_max <<<"$(run_ten curl curl --http1.1 \
  --cacert "$work/ca.pem" -sS --max-time "$seconds" -o FILE ADDRESS)"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v c="$cpu" -v m="$mib" -v ps="$peak_sum" -v pm="$peak_max" \
  -v cc="$c_cpu" -v cm="$c_mib" -v cps="$c_peak_sum" -v cpm="$c_peak_max" 'BEGIN {
  printf "quillane-cli record x10  CPU %.2f s in all, %.3f ms per MiB of %.0f MiB; peak memory %.1f MiB in all, %.1f MiB the largest\n", c, c * 1000 / m, m, ps, pm
  printf "curl --http1.1 -o x10    CPU %.2f s in all, %.3f ms per MiB of %.0f MiB; peak memory %.1f MiB in all, %.1f MiB the largest\n", cc, cc * 1000 / cm, cm, cps, cpm
  printf "CPU per MiB against curl: %.3f\n", (c / m) / (cc / cm)
}'
