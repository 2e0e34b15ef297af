#!/usr/bin/env bash
# The page of quillane-cli serve in a real browser: the demo site, the real program serving on
# a free port, and browser_test.py driving Debian's Chromium through it (add a live room, see it
# record without a reload, stop it, download its file, a phone's width). The file downloaded is
# read by ffprobe; SIGTERM then ends the program with exit 0 and every file finished.
#   bash browser_check.sh QUILLANE_CLI DEMO_SITE BROWSER_TEST [SCREENSHOT_DIR]
# Exit 77 (skipped) where the name localhost is unknown.
set -euo pipefail
cli=$1 site=$2 browser_test=$3 shots=${4:-${QUILLANE_SCREENSHOTS:-}}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  echo "--- serve's stderr:"
  cat "$work/serve.err" 2>/dev/null || true
  exit 1
}
# The driver and the browser reach each other at "localhost": a root made by debootstrap has no
# /etc/hosts to name it, and there nothing of this can run.
if ! getent hosts localhost >/dev/null; then
  echo "SKIPPED: this system has no name localhost (no /etc/hosts), which Chromium's driver needs"
  exit 77
fi
for program in /usr/bin/chromium /usr/bin/chromedriver ffprobe; do
  command -v "$program" >/dev/null || fail "$program is missing (scripts/install-deps.sh installs it)"
done

# Waits up to 20 s for FILE to hold a line matching PATTERN; prints the first match.
wait_for_line() {
  local file=$1 pattern=$2 line
  for _ in $(seq 200); do
    line=$(grep -m1 -oE "$pattern" "$file" 2>/dev/null || true)
    [[ -n $line ]] && { echo "$line"; return 0; }
    sleep 0.1
  done
  return 1
}

"$site" --ca-out "$work/ca.pem" >"$work/site.out" 2>&1 &
pids+=($!)
origin=$(wait_for_line "$work/site.out" 'https://127\.0\.0\.1:[0-9]+') || fail "no demo site"

export XDG_CONFIG_HOME=$work/config
"$cli" --site "$origin" --ca-file "$work/ca.pem" serve --listen 127.0.0.1:0 \
  -o "$work/rec/{room}-{date}-{time}.flv" --segment-time 4 2>"$work/serve.err" &
serve=$!
pids+=("$serve")
page=$(wait_for_line "$work/serve.err" 'http://127\.0\.0\.1:[0-9]+') || fail "serve said no address"

mkdir -p "$work/downloads"
args=(--url "$page" --room 100100 --downloads "$work/downloads")
[[ -n $shots ]] && mkdir -p "$shots" && args+=(--screenshots "$shots")
/usr/bin/python3 "$browser_test" "${args[@]}" >"$work/browser.out" 2>&1 ||
  { cat "$work/browser.out"; fail "the browser test failed"; }
cat "$work/browser.out"
downloaded=$(sed -nE 's/^DOWNLOADED (.*)$/\1/p' "$work/browser.out" | tail -n 1)
[[ -f $downloaded ]] || fail "no file downloaded"
format=$(ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 "$downloaded") ||
  fail "ffprobe cannot read $downloaded"
[[ $format == flv ]] || fail "the download is $format, not FLV"
streams=$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$downloaded" | sort | tr '\n' ' ')
[[ $streams == "audio video " ]] || fail "the download holds streams: $streams"
# The same bytes as the file the service finished.
name=$(basename "$downloaded")
cmp -s "$downloaded" "$work/rec/$name" || fail "the download differs from $work/rec/$name"
echo "ffprobe reads the download $name: $format with $streams"

kill -TERM "$serve"
status=0
wait "$serve" || status=$?
[[ $status -eq 0 ]] || fail "serve ended with $status after SIGTERM"
grep -q "stopping: every recording is finished first" "$work/serve.err" || fail "no stop said"
if find "$work/rec" -name '*.part' | grep -q .; then fail "a file was left unfinished"; fi
echo "SIGTERM: exit 0, every file finished"
