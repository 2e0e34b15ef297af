#!/usr/bin/env bash
# The whole room lookup as a process against the download alone: `quillane-cli room` on a 1 MiB
# room page from the local HTTPS demo site, and curl's own program fetching the same page over
# HTTP/1.1, run in alternation in one run. Prints both medians (milliseconds) and their ratio;
# the target is at most 1.2.
#   bash bench/cli_against_curl.sh [BUILD_DIR] [RUNS] [BASELINE_CLI]
# (default build/release, 30 runs). With BASELINE_CLI, an earlier quillane-cli runs in the same
# alternation, for a before-and-after figure in one run.
# Build BUILD_DIR in Release first (scripts/build.sh does); never run it beside a fuzzer or a
# build, which take the same cores.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-30}
baseline=${3:-}
cli=$build/src/cli/quillane-cli
site=$build/demo/quillane-demo-site
command -v curl >/dev/null || { echo "curl is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
[[ -x $cli && -x $site ]] || { echo "build $build first (Release)" >&2; exit 2; }

source bench/demo_site.sh
bench_folder cli-bench
start_demo_site "$site"

room=bench-1mib
page=$origin/$room
# Both must get the page: the lookup lists its rows, curl the whole body.
rows=$("$cli" --site "$origin" --ca-file "$work/ca.pem" room "$room" | wc -l)
bytes=$(curl --http1.1 --cacert "$work/ca.pem" -s -o /dev/null -w '%{size_download}' "$page")
(( rows > 0 && bytes >= 1048576 )) || { echo "no 1 MiB page with rows at $page" >&2; exit 1; }

# Milliseconds of one run of a command, from the shell's own clock.
elapsed() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  echo "$(( (${end/./} - ${start/./}) ))"  # microseconds
}

declare -a ours theirs before
for ((i = 0; i < runs; i++)); do
  ours+=("$(elapsed "$cli" --site "$origin" --ca-file "$work/ca.pem" room "$room")")
  theirs+=("$(elapsed curl --http1.1 --cacert "$work/ca.pem" -s -o /dev/null "$page")")
  if [[ -n $baseline ]]; then
    before+=("$(elapsed "$baseline" --site "$origin" --ca-file "$work/ca.pem" room "$room")")
  fi
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
m_ours=$(median "${ours[@]}")
m_theirs=$(median "${theirs[@]}")
m_before=
if [[ -n $baseline ]]; then m_before=$(median "${before[@]}"); fi
awk -v a="$m_ours" -v b="$m_theirs" -v c="$m_before" -v n="$runs" 'BEGIN {
  printf "runs %d, page 1 MiB over HTTPS from 127.0.0.1\n", n
  printf "quillane-cli room   median %.2f ms\n", a / 1000
  printf "curl --http1.1      median %.2f ms\n", b / 1000
  r = a / b
  printf "ratio %.3f (target at most 1.2: %s)\n", r, (r <= 1.2 ? "met" : "missed")
  if (c != "") printf "baseline cli        median %.2f ms, ratio %.3f\n", c / 1000, c / b
}'
