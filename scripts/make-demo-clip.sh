#!/usr/bin/env bash
# Makes the demo site's stream clips from ffmpeg's own synthetic sources (a test pattern and a
# tone), H.264 and AAC in FLV, built into the site library:
#   demo/media/demo-stream.flv    15 s at 320x180, what every live room streams
#   demo/media/demo-stream-2.flv   6 s at 256x144, what a room that changes its resolution
#                                  streams from its second connection on
#   demo/media/demo-stream-hevc.flv  6 s at 320x180 of H.265 in FLV's legacy form (video codec
#                                  id 12), what a room with the hevc field streams
# Run it again only to change a clip, then commit it.
# Usage: scripts/make-demo-clip.sh [first|second|hevc [OUTPUT]]   (no argument: all three)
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

# make_hevc_clip OUTPUT PATTERN WIDTH HEIGHT TONE_HZ SECONDS
# ffmpeg's FLV muxer writes no H.265, so the video is encoded on its own (no B-frames: each
# frame's composition time is 0), the audio into an FLV of its own, and the two are put together
# below: the parameter sets become the HEVCDecoderConfigurationRecord of the sequence header, and
# each picture one video tag of length-prefixed units, 40 ms apart.
make_hevc_clip() {
  local out=$1 pattern=$2 width=$3 height=$4 tone=$5 seconds=$6
  local work
  work=$(mktemp -d)
  mkdir -p "$(dirname "$out")"
  # keyint 25 and no scene cuts: a key frame every second, as in the other clips. info=0: no
  # encoder version in the stream, so that the bytes stay the same from one run to the next.
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "$pattern=size=${width}x$height:rate=25:duration=$seconds" \
    -c:v libx265 -preset veryfast -crf 30 -pix_fmt yuv420p \
    -x265-params "keyint=25:min-keyint=25:scenecut=0:bframes=0:info=0:log-level=error:pools=1:frame-threads=1" \
    -fflags +bitexact -flags:v +bitexact -f hevc "$work/video.hevc"
  ffmpeg -hide_banner -loglevel error -y \
    -f lavfi -i "sine=frequency=$tone:beep_factor=4:sample_rate=44100:duration=$seconds" \
    -c:a aac -b:a 64k -ac 1 -fflags +bitexact -flags:a +bitexact \
    -f flv -flvflags no_duration_filesize "$work/audio.flv"
  python3 - "$work/video.hevc" "$work/audio.flv" "$out" "$width" "$height" <<'PY'
import struct
import sys

VPS, SPS, PPS = 32, 33, 34


def nal_units(stream):
    """The NAL units of an Annex B stream, without their start codes."""
    starts = []
    at = stream.find(b"\x00\x00\x01")
    while at >= 0:
        starts.append(at + 3)
        at = stream.find(b"\x00\x00\x01", at + 3)
    units = []
    for n, start in enumerate(starts):
        last = n + 1 == len(starts)
        unit = stream[start:len(stream) if last else starts[n + 1] - 3]
        if not last:
            unit = unit.rstrip(b"\x00")  # the leading zero of the next four-byte start code
        units.append(unit)
    return units


def kind(unit):
    return (unit[0] >> 1) & 0x3F


def pictures(units):
    """The units grouped by picture: a picture begins at a parameter set, an access unit
    delimiter or prefix SEI, or a first slice, once the one before has a slice."""
    groups, current, has_slice = [], [], False
    for unit in units:
        first_slice = kind(unit) < 32 and unit[2] & 0x80
        begins = kind(unit) in (32, 33, 34, 35, 39) or 41 <= kind(unit) <= 44 or first_slice
        if begins and has_slice:
            groups.append(current)
            current, has_slice = [], False
        current.append(unit)
        has_slice = has_slice or kind(unit) < 32
    return groups + [current] if current else groups


def without_emulation_prevention(unit):
    out, zeros = bytearray(), 0
    for byte in unit:
        if zeros >= 2 and byte == 3:
            zeros = 0
            continue
        out.append(byte)
        zeros = zeros + 1 if byte == 0 else 0
    return bytes(out)


def configuration_record(vps, sps, pps):
    """HEVCDecoderConfigurationRecord: the general profile, tier and level from the SPS, 4:2:0 at
    8 bits, one temporal layer, 4-byte unit lengths, and one array for each parameter set."""
    profile_tier_level = without_emulation_prevention(sps)[3:15]
    record = bytes([1]) + profile_tier_level
    record += bytes([0xF0, 0x00, 0xFC, 0xFD, 0xF8, 0xF8, 0x00, 0x00, 0x0F, 3])
    for unit in (vps, sps, pps):
        record += bytes([0x80 | kind(unit)]) + struct.pack(">HH", 1, len(unit)) + unit
    return record


def flv_tag(tag_type, timestamp, data):
    return (bytes([tag_type]) + struct.pack(">I", len(data))[1:] +
            struct.pack(">I", timestamp & 0xFFFFFF)[1:] + bytes([timestamp >> 24 & 0xFF]) +
            b"\x00\x00\x00" + data + struct.pack(">I", 11 + len(data)))


def on_metadata(width, height):
    numbers = [("width", width), ("height", height), ("videodatarate", 0), ("framerate", 25),
               ("videocodecid", 12), ("audiodatarate", 62.5), ("audiosamplerate", 44100),
               ("audiosamplesize", 16), ("audiocodecid", 10)]
    items = b"".join(struct.pack(">H", len(name)) + name.encode() + b"\x00" +
                     struct.pack(">d", value) for name, value in numbers)
    items += struct.pack(">H", 6) + b"stereo\x01\x00"
    return (b"\x02" + struct.pack(">H", 10) + b"onMetaData\x08" +
            struct.pack(">I", len(numbers) + 1) + items + b"\x00\x00\x09")


def audio_tags(flv):
    at = struct.unpack(">I", flv[5:9])[0] + 4
    tags = []
    while at < len(flv):
        size = struct.unpack(">I", b"\x00" + flv[at + 1:at + 4])[0]
        stamp = struct.unpack(">I", b"\x00" + flv[at + 4:at + 7])[0] | flv[at + 7] << 24
        if flv[at] & 0x1F == 8:
            tags.append((stamp, flv[at + 11:at + 11 + size]))
        at += 11 + size + 4
    return tags


def main(video, audio, out, width, height):
    with open(video, "rb") as f:
        groups = pictures(nal_units(f.read()))
    with open(audio, "rb") as f:
        sound = audio_tags(f.read())
    sets, frames = {}, []
    for group in groups:
        for unit in group:
            if kind(unit) in (VPS, SPS, PPS):
                sets.setdefault(kind(unit), unit)
        picture = [unit for unit in group if kind(unit) not in (VPS, SPS, PPS)]
        key = any(16 <= kind(unit) <= 23 for unit in picture)
        data = b"".join(struct.pack(">I", len(unit)) + unit for unit in picture)
        frames.append(bytes([(0x10 if key else 0x20) | 12, 1, 0, 0, 0]) + data)
    flv = b"FLV\x01\x05\x00\x00\x00\x09\x00\x00\x00\x00"
    flv += flv_tag(18, 0, on_metadata(width, height))
    flv += flv_tag(9, 0, bytes([0x1C, 0, 0, 0, 0]) + configuration_record(sets[VPS], sets[SPS], sets[PPS]))
    flv += flv_tag(8, 0, sound[0][1])
    # By time, video before audio at the same time, as ffmpeg's muxer orders them.
    timeline = [(n * 40, 0, 9, data) for n, data in enumerate(frames)]
    timeline += [(stamp, 1, 8, data) for stamp, data in sound[1:]]
    for stamp, _, tag_type, data in sorted(timeline, key=lambda item: item[:2]):
        flv += flv_tag(tag_type, stamp, data)
    flv += flv_tag(9, (len(frames) - 1) * 40, bytes([0x1C, 2, 0, 0, 0]))
    with open(out, "wb") as f:
        f.write(flv)


main(sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]))
PY
  rm -r "$work"
  # ffprobe reads no legacy H.265 in FLV: the tests decode the clip's units themselves.
  ls -l "$out"
}

which=${1:-all}
case "$which" in
  first | all) make_clip "${2:-demo/media/demo-stream.flv}" testsrc2 320x180 440 15 ;;&
  second | all) make_clip "${2:-demo/media/demo-stream-2.flv}" testsrc 256x144 660 6 ;;&
  hevc | all) make_hevc_clip "${2:-demo/media/demo-stream-hevc.flv}" testsrc2 320 180 550 6 ;;
  first | second) ;;
  *) echo "usage: scripts/make-demo-clip.sh [first|second|hevc [OUTPUT]]" >&2; exit 2 ;;
esac
