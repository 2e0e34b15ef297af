#!/usr/bin/env bash
# One `quillane-cli watch` process watching fifty rooms of the local HTTPS demo site, twenty of
# them live (streams padded to 8 Mbit/s, sent at their own pace) and so recorded at once, the
# other thirty offline, each looked up every 10 s (the shortest interval a user may ask for); it
# is stopped with SIGINT after SECONDS. Prints its CPU time (user + sys) per second of wall time
# and its peak memory (resident), from GNU time -v. The aim: well inside one core (at most half
# of one) and a modest memory (at most 128 MiB).
#   bash bench/watch_fifty_rooms.sh [BUILD_DIR] [SECONDS]
# (default build/release, 60 s). The files go into a new folder under QUILLANE_BENCH_DIR (default
# /tmp). Build BUILD_DIR in Release first, and never run this beside a fuzzer or a build.
set -euo pipefail
shopt -s inherit_errexit  # a failed step inside $(...) ends the script
cd "$(dirname "$0")/.."
build=${1:-build/release}
seconds=${2:-60}
cli=$build/src/cli/quillane-cli
site=$build/demo/quillane-demo-site
gnu_time=/usr/bin/time
[[ -x $gnu_time ]] || { echo "GNU time is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
[[ -x $cli && -x $site ]] || { echo "build $build first (Release)" >&2; exit 2; }

work=$(mktemp -d "${QUILLANE_BENCH_DIR:-/tmp}/watch-fifty.XXXXXX")
demo_pid=
watch_pid=
cleanup() {
  [[ -n $watch_pid ]] && kill "$watch_pid" 2>/dev/null
  [[ -n $demo_pid ]] && kill "$demo_pid" 2>/dev/null && wait "$demo_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/out"
live=800300 offline=800320
"$site" --ca-out "$work/ca.pem" --room "$live-$((live + 19)):bit-rate=8M" \
  --room "$offline-$((offline + 29)):live-after=86400" >"$work/out" &
demo_pid=$!
exec {demo_out}<"$work/out"
read -r word origin <&"$demo_out"
[[ $word == ORIGIN ]] || { echo "the demo site did not start" >&2; exit 1; }

rooms=()
for ((i = 0; i < 20; i++)); do rooms+=($((live + i))); done
for ((i = 0; i < 30; i++)); do rooms+=($((offline + i))); done

echo "one watch of 50 rooms (20 live at 8 Mbit/s, 30 offline) from 127.0.0.1 over HTTPS, $seconds s"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$gnu_time" -v -o "$work/time" "$cli" --site "$origin" --ca-file "$work/ca.pem" watch \
  "${rooms[@]}" -o "$work/{room}/{room}-{time}.flv" --interval 10 >/dev/null 2>"$work/board" &
time_pid=$!
# GNU time ignores SIGINT itself: the stop goes to the program it runs, its only child.
for ((i = 0; i < 50; i++)); do
  watch_pid=$(cat "/proc/$time_pid/task/$time_pid/children" 2>/dev/null || true)
  [[ -z $watch_pid ]] || break
  sleep 0.1
done
[[ -n $watch_pid ]] || { echo "the watch did not start" >&2; exit 1; }
sleep "$seconds"
kill -INT "$watch_pid"
wait "$time_pid" || { echo "the watch failed: $(tail -5 "$work/board")" >&2; exit 1; }
watch_pid=
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

# Every live room recorded, and no offline one.
recorded=0
shopt -s nullglob
for room in "${rooms[@]}"; do
  files=("$work/$room"/*.flv)
  bytes=0
  if ((${#files[@]} > 0)); then bytes=$(stat -c %s "${files[@]}" | awk '{ n += $1 } END { print n }'); fi
  if ((room < offline)); then
    ((bytes > 0)) || { echo "live room $room was not recorded" >&2; exit 1; }
    recorded=$((recorded + bytes))
  elif ((bytes > 0)); then
    echo "offline room $room was recorded" >&2
    exit 1
  fi
done

awk -F': ' -v recorded="$recorded" '
  /User time/ { u = $2 } /System time/ { s = $2 } /Maximum resident set size/ { m = $2 }
  /Elapsed \(wall clock\)/ { n = split($2, t, ":"); wall = 0; for (i = 1; i <= n; i++) wall = wall * 60 + t[i] }
  END {
    cpu = (u + s) / wall; peak = m / 1024
    printf "quillane-cli watch  CPU %.2f s (user %.2f, sys %.2f) in %.1f s: %.3f of a core; peak memory %.1f MiB; %.0f MiB recorded\n", u + s, u, s, wall, cpu, peak, recorded / 1048576
    ok = cpu <= 0.5 && peak <= 128
    printf "aim: at most half a core and 128 MiB: %s\n", (ok ? "met" : "missed")
  }' "$work/time"
