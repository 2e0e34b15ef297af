#pragma once

// The rooms of the local site that follow a script (RoomScript): set by tests and the demo
// program's command line, and a few of the site's own at times a person can watch. Each keeps
// the moment its script was set, which is its clock, and counts the connections its stream has
// served. A known room that gets a script keeps its page's texts; any other room text becomes a
// room of its own, titled by what its script does.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "AntiCode.h"
#include "RoomScript.h"
#include "SiteContent.h"

namespace quillane::demo {

struct ScriptedRoom {
  using TimePoint = std::chrono::steady_clock::time_point;

  ScriptedRoom(std::string roomNumber, RoomScript roomScript, TimePoint scriptSetAt)
      : number(std::move(roomNumber)), script(std::move(roomScript)), setAt(scriptSetAt) {}

  ScheduledState StateAt(TimePoint now) const;
  TimePoint At(Milliseconds sinceSet) const { return setAt + sinceSet; }

  const std::string number;
  const RoomScript script;
  const TimePoint setAt;
  std::atomic<std::uint64_t> streamConnections{0};
  // The stream time its connections have handed out, each from its first frame to its last.
  std::shared_ptr<std::atomic<std::int64_t>> streamTimeSent =
      std::make_shared<std::atomic<std::int64_t>>(0);
};

class ScriptedRooms {
 public:
  using TimePoint = ScriptedRoom::TimePoint;

  // The site's own scripted rooms (HandTrialRooms), their clocks starting at `now`.
  explicit ScriptedRooms(TimePoint now);

  // Gives the room this script from `now` on; streams already open keep the script they began
  // with. Throws std::invalid_argument for a room text other than letters and digits (at most
  // 32) or a script with a ScriptProblem.
  void Set(const std::string& number, RoomScript script, TimePoint now);
  // Back to the site's own scripted rooms only, their clocks starting again at `now`.
  void Reset(TimePoint now);

  // The room's script, or null when it has none.
  std::shared_ptr<ScriptedRoom> Find(std::string_view number) const;

  // The room as its page shows it at `now`: its state from the schedule and, for an address that
  // expires, a freshly signed anti-code.
  DemoRoom PageRoom(const ScriptedRoom& room, TimePoint now) const;
  // Every scripted room as the front page lists it, by room text.
  std::vector<DemoRoom> ListedRooms(TimePoint now) const;

  const AntiCodeSigner& Signer() const { return signer_; }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<ScriptedRoom>, std::less<>> rooms_;
  AntiCodeSigner signer_;
};

// The site's own scripted rooms, one for each misbehaviour at times a person can watch (a reset
// every 20 s, an address that expires after 60 s ...).
const std::vector<std::pair<std::string, RoomScript>>& HandTrialRooms();

// What a script makes the room do, as a room title in Chinese (UTF-8).
std::string DescribeScript(const RoomScript& script);

}  // namespace quillane::demo
