#!/usr/bin/env bash
# Makes the demo site's stream clip, demo/media/demo-stream.flv, from ffmpeg's own synthetic
# sources (a test pattern and a sine tone): 15 s of H.264 and AAC in FLV, a few hundred KB.
# The site serves it as a live stream. Run it again only to change the clip, then commit it.
# Usage: scripts/make-demo-clip.sh [OUTPUT]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-demo/media/demo-stream.flv}
mkdir -p "$(dirname "$out")"

# -g 25: a key frame every second, so that a cut or a late start finds one soon.
# libx264: without it "-f flv" picks Sorenson video, which few players still decode.
# no_duration_filesize: without it the header's metadata claims the whole clip's duration and
# size, which a stream (and any cut of it) does not have.
# -bitexact and one encoder thread keep the bytes the same from one run to the next.
ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "testsrc2=size=320x180:rate=25:duration=15" \
  -f lavfi -i "sine=frequency=440:beep_factor=4:sample_rate=44100:duration=15" \
  -map 0:v -map 1:a \
  -c:v libx264 -preset veryfast -crf 30 -pix_fmt yuv420p -g 25 -threads 1 \
  -c:a aac -b:a 64k -ac 1 \
  -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
  -f flv -flvflags no_duration_filesize "$out"

ffprobe -v error -show_entries format=format_name,duration,size:stream=codec_name,codec_type \
  -of default=noprint_wrappers=1 "$out"
