#pragma once

// The demo program's --room option: ROOMS[:FIELD[,FIELD]...], where ROOMS is one room text
// ("700100", "lpl") or a range of room numbers ("700100-700149", at most 1000 rooms, written with
// the first number's width), and each FIELD is one of
//   live-after=S  offline-after=S  schedule=STATE:S/STATE:S/.../STATE[:S]
//   reset-every=S  stall-after=S  expire-after=S  end-after=S
//   restart-timestamps  change-resolution  hevc  unpaced  not-flv
//   bit-rate=N[k|M|G]  (bits per second, powers of 1000)  end-after-bytes=N[K|M|G]  (bytes,
//   powers of 1024)
//   start-inside-gop  audio-shift=[-]S  early-video-every=N  audio-gap=S+S  video-pause=S+S
//   clock-jump-at=S  clock-restart-at=S  rtmp-sample-access  metadata=first|after-headers|none
//   end-of-sequence-each-loop  wrong-tag-size-at=S
// S is seconds, with up to three decimals ("0.25"); STATE is on, off or replay; S+S is a start
// and a length. No field: a room that is live from the start.

#include <string>
#include <string_view>
#include <vector>

#include "RoomScript.h"

namespace quillane::demo {

inline constexpr std::size_t kMaxRoomsInRange = 1000;

struct ParsedRoomOption {
  std::vector<std::string> rooms;
  RoomScript script;
  std::string problem;  // not empty: the option cannot be read, and why
};

ParsedRoomOption ParseRoomOption(std::string_view text);

}  // namespace quillane::demo
