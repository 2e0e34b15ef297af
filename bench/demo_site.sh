# Sourced by the benchmark scripts: a folder of the run's own and the local demo site in it.
#   bench_folder NAME           makes $work under QUILLANE_BENCH_DIR (default /tmp); removed, and
#                               the site stopped, when the script exits
#   start_demo_site SITE ARG... starts the demo site program SITE with ARG... (its rooms); sets
#                               $origin, with its CA in $work/ca.pem

work=
demo_pid=
bench_cleanup() {
  [[ -n $demo_pid ]] && kill "$demo_pid" 2>/dev/null && wait "$demo_pid" 2>/dev/null
  [[ -n $work ]] && rm -rf "$work"
}
trap bench_cleanup EXIT

bench_folder() {
  work=$(mktemp -d "${QUILLANE_BENCH_DIR:-/tmp}/$1.XXXXXX")
}

start_demo_site() {
  local program=$1 word
  shift
  mkfifo "$work/out"
  "$program" --ca-out "$work/ca.pem" "$@" >"$work/out" &
  demo_pid=$!
  exec {demo_out}<"$work/out"
  read -r word origin <&"$demo_out"
  [[ $word == ORIGIN ]] || { echo "the demo site did not start" >&2; exit 1; }
}
