#!/usr/bin/env bash
# Makes the demo site's stream clips from ffmpeg's own synthetic sources (a test pattern and a
# tone), H.264 and AAC in FLV, built into the site library:
#   demo/media/demo-stream.flv    15 s at 320x180, what every live room streams
#   demo/media/demo-stream-2.flv   6 s at 256x144, what a room that changes its resolution
#                                  streams from its second connection on
# Run it again only to change a clip, then commit it.
# Usage: scripts/make-demo-clip.sh [first|second [OUTPUT]]   (no argument: both)
set -euo pipefail
cd "$(dirname "$0")/.."

# make_clip OUTPUT PATTERN SIZE TONE_HZ SECONDS
make_clip() {
  local out=$1 pattern=$2 size=$3 tone=$4 seconds=$5
  mkdir -p "$(dirname "$out")"
  # -g 25: a key frame every second, so that a cut or a late start finds one soon.
  # libx264: without it "-f flv" picks Sorenson video, which few players still decode.
  # no_duration_filesize: without it the header's metadata claims the whole clip's duration and
  # size, which a stream (and any cut of it) does not have.
  # -bitexact and one encoder thread keep the bytes the same from one run to the next.
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "$pattern=size=$size:rate=25:duration=$seconds" \
    -f lavfi -i "sine=frequency=$tone:beep_factor=4:sample_rate=44100:duration=$seconds" \
    -map 0:v -map 1:a \
    -c:v libx264 -preset veryfast -crf 30 -pix_fmt yuv420p -g 25 -threads 1 \
    -c:a aac -b:a 64k -ac 1 \
    -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
    -f flv -flvflags no_duration_filesize "$out"
  ffprobe -v error -show_entries format=format_name,duration,size:stream=codec_name,codec_type,width,height \
    -of default=noprint_wrappers=1 "$out"
}

which=${1:-both}
case "$which" in
  first | both) make_clip "${2:-demo/media/demo-stream.flv}" testsrc2 320x180 440 15 ;;&
  second | both) make_clip "${2:-demo/media/demo-stream-2.flv}" testsrc 256x144 660 6 ;;
  first) ;;
  *) echo "usage: scripts/make-demo-clip.sh [first|second [OUTPUT]]" >&2; exit 2 ;;
esac
