#pragma once

// A GET whose body is a stream: it goes to the caller as it arrives, never whole into memory.
// The exchange runs as the first engine runs a GET with every option at its default (certificates
// checked against the settings' CA file, a direct connection, the settings' connect and idle
// limits, redirects followed), but with no body limit: a live stream has no end to wait for.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "http/ConnectionSettings.h"
#include "http/FetchFailure.h"
#include "text/Text.h"

namespace quillane {

// What the writer of a stream says after each piece.
enum class StreamWrite {
  Continue,  // more, please
  Stop,      // enough: the stream ends as stopped
  Fail,      // the piece could not be kept: the stream ends as failed
};

// The thread's stop source (http/StopSource.h) ends the stream early, as stopped.
struct StreamRequest {
  Text url;
  // Takes each piece of the body in order.
  std::function<StreamWrite(std::string_view piece)> write;
};

struct StreamResult {
  bool ended = false;    // the whole body arrived: the stream ended of itself
  bool stopped = false;  // the thread's stop source or the writer ended it
  // Why it ended otherwise (a failed connection, a cut, a status outside 2xx, the writer's
  // refusal); nullopt when it ended or was stopped.
  std::optional<FetchFailure> failure;
};

StreamResult StreamFetch(const StreamRequest& request, const ConnectionSettings& settings);

}  // namespace quillane
