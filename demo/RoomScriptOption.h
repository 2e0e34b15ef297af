#pragma once

// The demo program's --room option: ROOMS[:FIELD[,FIELD]...], where ROOMS is one room text
// ("700100", "lpl") or a range of room numbers ("700100-700149", at most 1000 rooms, written with
// the first number's width), and each FIELD is one of
//   live-after=S  offline-after=S  schedule=STATE:S/STATE:S/.../STATE[:S]
//   reset-every=S  stall-after=S  expire-after=S  end-after=S
//   restart-timestamps  change-resolution  unpaced  not-flv
//   bit-rate=N[k|M|G]  (bits per second, powers of 1000)  end-after-bytes=N[K|M|G]  (bytes,
//   powers of 1024)
// S is seconds, with up to three decimals ("0.25"); STATE is on, off or replay. No field: a room
// that is live from the start.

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
