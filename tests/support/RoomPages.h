#pragma once

// Room pages a test serves for a recording: a live room whose variants share one stream address,
// and a room that is offline.

#include <string>
#include <vector>

namespace quillane::support {

struct Variant {
  std::string name;
  int bitRate;
};

// A live room's page whose variants share the stream at `streamUrl` (origin and path, ending in
// ".flv"), each with its bit rate as the ratio.
std::string LiveRoomPage(const std::string& streamUrl, const std::vector<Variant>& variants);

// A room page that reads offline.
std::string OfflineRoomPage();

}  // namespace quillane::support
