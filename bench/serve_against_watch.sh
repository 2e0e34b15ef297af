#!/usr/bin/env bash
# What the page costs: `quillane-cli serve` against `quillane-cli watch` on the same saved list of
# fifty rooms of the local HTTPS demo site, twenty live (streams padded to 8 Mbit/s at their own
# pace, so recorded at once) and thirty offline, each looked up every 10 s. serve has its page
# open meanwhile: one client on its event stream (what an open browser tab holds) and the room
# list fetched every 2 s. The two run in turn, ROUNDS times each for SECONDS, each stopped with
# SIGINT; prints each run's CPU time per second of wall time and peak memory (GNU time -v), the
# medians and serve's ratios to watch. The aim: both within 10 % of watch's.
#   bash bench/serve_against_watch.sh [BUILD_DIR] [SECONDS] [ROUNDS]
# (default build/release, 60 s, 3 rounds). Build BUILD_DIR in Release first, and never run this
# beside a fuzzer or a build.
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
build=${1:-build/release}
seconds=${2:-60}
rounds=${3:-3}
cli=$build/src/cli/quillane-cli
site=$build/demo/quillane-demo-site
gnu_time=/usr/bin/time
[[ -x $gnu_time ]] || { echo "GNU time is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
[[ -x $cli && -x $site ]] || { echo "build $build first (Release)" >&2; exit 2; }
command -v curl >/dev/null || { echo "curl is missing" >&2; exit 2; }

source bench/demo_site.sh
bench_folder serve-against-watch
live=800300 offline=800320
start_demo_site "$site" --room "$live-$((live + 19)):bit-rate=8M" \
  --room "$offline-$((offline + 29)):live-after=86400"

export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/quillane"
{
  printf '{"rooms": ['
  for ((i = 0; i < 50; i++)); do
    room=$((i < 20 ? live + i : offline + i - 20))
    printf '%s{"room": "%s"}' "$([[ $i -gt 0 ]] && echo ', ')" "$room"
  done
  printf ']}\n'
} >"$XDG_CONFIG_HOME/quillane/watch.json"

# Runs `quillane-cli COMMAND...` for $seconds under GNU time; prints "CPU-PER-SECOND PEAK-MIB".
run() {
  local kind=$1 out=$work/$1-$2
  shift 2
  rm -rf "$work/rec"
  "$gnu_time" -v -o "$out.time" "$cli" --site "$origin" --ca-file "$work/ca.pem" "$@" \
    -o "$work/rec/{room}/{room}-{time}.flv" --interval 10 >/dev/null 2>"$out.err" &
  local time_pid=$! pid= client= poller=
  for ((i = 0; i < 50; i++)); do
    pid=$(cat "/proc/$time_pid/task/$time_pid/children" 2>/dev/null || true)
    [[ -z $pid ]] || break
    sleep 0.1
  done
  [[ -n $pid ]] || { echo "$kind did not start" >&2; exit 1; }
  if [[ $kind == serve ]]; then
    local page=
    for ((i = 0; i < 100; i++)); do
      page=$(grep -m1 -oE 'http://127\.0\.0\.1:[0-9]+' "$out.err" || true)
      [[ -z $page ]] || break
      sleep 0.1
    done
    [[ -n $page ]] || { echo "serve said no address" >&2; exit 1; }
    curl -sN "$page/api/events" >"$out.events" &
    client=$!
    (while sleep 2; do curl -s -o /dev/null "$page/api/rooms"; done) &
    poller=$!
  fi
  sleep "$seconds"
  kill -INT "$pid"
  wait "$time_pid" || { echo "$kind failed: $(tail -5 "$out.err")" >&2; exit 1; }
  if [[ -n $client ]]; then
    kill "$poller" "$client" 2>/dev/null || true
    wait "$poller" "$client" 2>/dev/null || true
    grep -q '"state":"recording"' "$out.events" || { echo "the page saw no recording" >&2; exit 1; }
  fi
  local recorded
  recorded=$(find "$work/rec" -name '*.flv' -size +0 | sed -E 's|.*/rec/([0-9]+)/.*|\1|' | sort -u | wc -l)
  ((recorded == 20)) || { echo "$kind recorded $recorded rooms, not the 20 live ones" >&2; exit 1; }
  awk -F': ' '
    /User time/ { u = $2 } /System time/ { s = $2 } /Maximum resident set size/ { m = $2 }
    /Elapsed \(wall clock\)/ { n = split($2, t, ":"); w = 0; for (i = 1; i <= n; i++) w = w * 60 + t[i] }
    END { printf "%.4f %.1f\n", (u + s) / w, m / 1024 }' "$out.time"
}

echo "50 rooms (20 live at 8 Mbit/s, 30 offline), looked up every 10 s; $rounds rounds of $seconds s each"
for ((round = 1; round <= rounds; round++)); do
  read -r cpu peak < <(run watch "$round" watch)
  echo "round $round: watch  $cpu of a core, peak $peak MiB"
  echo "watch $cpu $peak" >>"$work/figures"
  read -r cpu peak < <(run serve "$round" serve --listen 127.0.0.1:0)
  echo "round $round: serve  $cpu of a core, peak $peak MiB (page open)"
  echo "serve $cpu $peak" >>"$work/figures"
done
awk '
  { cpu[$1] = cpu[$1] " " $2; mem[$1] = mem[$1] " " $3 }
  function median(list,   v, n, i, j, t) {
    n = split(list, v, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  END {
    wc = median(cpu["watch"]); sc = median(cpu["serve"])
    wm = median(mem["watch"]); sm = median(mem["serve"])
    printf "median: watch %.3f of a core, %.1f MiB; serve %.3f of a core, %.1f MiB\n", wc, wm, sc, sm
    printf "serve / watch: CPU %.3f, memory %.3f (aim: at most 1.10 each): %s\n", sc / wc, sm / wm,
      (sc / wc <= 1.10 && sm / wm <= 1.10 ? "met" : "missed")
  }' "$work/figures"
