#!/usr/bin/env bash
# The run command: installs the packages, builds the program (Release), starts the local demo
# site on 127.0.0.1 with a certificate of its own and opens the window pointed at it. The demo
# site stops when the window closes. Its room 700700 goes live a minute after the start, for
# trying out watching a room; the front page lists the rooms that misbehave on purpose.
#   bash scripts/run.sh                              the window on the local demo site
#   bash scripts/run.sh --live                       the window on the origin built into it
#   bash scripts/run.sh --site ORIGIN [--ca-file PEM] the window on another origin
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found; to run the window on a virtual one: xvfb-run -a bash scripts/run.sh${*:+ $*}" >&2
  exit 1
fi

window=build/release/src/gui/quillane
if [ $# -gt 0 ]; then
  if [ "$1" = "--live" ]; then shift; fi
  exec "$window" "$@"
fi

work=$(mktemp -d)
demo_pid=
stop_demo() {
  if [ -n "$demo_pid" ]; then
    kill "$demo_pid" 2>/dev/null || true
    wait "$demo_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_demo EXIT
trap 'exit 130' INT TERM

mkfifo "$work/out"
late_room=700700
build/release/demo/quillane-demo-site --ca-out "$work/ca.pem" \
  --room "$late_room:live-after=60" >"$work/out" &
demo_pid=$!
# The site prints "ORIGIN https://127.0.0.1:PORT" once it accepts connections.
exec {demo_out}<"$work/out"
if ! read -r word origin <&"$demo_out" || [ "$word" != ORIGIN ]; then
  echo "The demo site did not start." >&2
  exit 1
fi
echo "Demo site at $origin (stops when the window closes)"
echo "Room $late_room goes live a minute from now; the front page, $origin/, lists the rooms that misbehave on purpose"
"$window" --site "$origin" --ca-file "$work/ca.pem"
