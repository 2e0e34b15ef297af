/*
 * Keeps the registry of scripted rooms and turns each room's script into what its page and the
 * front page show. ScriptedRooms maps room texts to shared ScriptedRoom objects under a mutex. Set
 * and Reset build rooms outside the lock and only swap them in under it. Find and ListedRooms hand
 * out shared pointers, so a room outlives its replacement in the map. PageRoom starts from
 * SiteRoom's texts or a title from DescribeScript, then fills in the state at `now` and, where the
 * address expires, a signed anti-code. DescribeScript turns the script's fields into Chinese
 * phrases joined by a full-width comma.
 */
#include "ScriptedRooms.h"

#include <stdexcept>

#include "PlayerConfig.h"

namespace quillane::demo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

bool IsRoomText(std::string_view text) {
  if (text.empty() || text.size() > 32) return false;
  for (const char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

// These words match what StatusBadge and ListsStreams in SiteContent.cpp compare with. An
// out-of-range enum value falls through to "OFF".
const char* StateText(RoomState state) {
  switch (state) {
    case RoomState::Live:
      return "ON";
    case RoomState::Offline:
      return "OFF";
    case RoomState::Replay:
      return "REPLAY";
  }
  return "OFF";
}

// "20", "0.5", "1.25": seconds as a person writes them.
std::string SecondsText(Milliseconds time) {
  // For a non-negative time: 1250 ms gives "1", then to_string(1000 + 250) is "1250", whose tail
  // "250" keeps its leading zeros, giving "1.25". 5 ms gives "0.005", 500 ms gives "0.5" after
  // trailing zeros are trimmed, and 20000 ms gives "20".
  std::string text = std::to_string(time.count() / 1000);
  const auto thousandths = time.count() % 1000;
  if (thousandths != 0) {
    std::string fraction = std::to_string(1000 + thousandths).substr(1);
    while (fraction.back() == '0')
      fraction.pop_back();
    text += "." + fraction;
  }
  return text;
}

std::string StretchText(const Stretch& stretch) {
  const char* state = stretch.state == RoomState::Live     ? "直播"
                      : stretch.state == RoomState::Replay ? "重播"
                                                           : "下播";
  return stretch.length ? std::string(state) + " " + SecondsText(*stretch.length) + " 秒"
                        : std::string(state);
}

std::string ScheduleText(const std::vector<Stretch>& schedule) {
  std::string text;
  // The loop mark is added only when every stretch has a length. A stretch without one holds for
  // good, so nothing repeats after it.
  bool repeats = true;
  for (const Stretch& stretch : schedule) {
    if (!text.empty()) text += "→";
    text += StretchText(stretch);
    repeats = repeats && stretch.length.has_value();
  }
  return repeats ? text + "，循环" : text;
}

// "从 20 秒起中断 12 秒": from when, for how long.
std::string SpanText(const TimeSpan& span) {
  // TimeSpan{20000 ms, 12000 ms} gives "从 20 秒起中断 12 秒".
  return "从 " + SecondsText(span.from) + " 秒起中断 " + SecondsText(span.length) + " 秒";
}

// What the stream's faults are, in the words of DescribeScript.
void DescribeFaults(const RoomScript& script, std::vector<std::string>& parts) {
  // DescribeScript calls this after its own parts, so the faults come last in the title. The sign
  // of audioShift picks the phrase, a zero shift adds nothing, and a negative shift is negated so
  // SecondsText gets a positive time.
  if (script.startInsideGop) parts.push_back("连接从当前帧开始而非关键帧");
  if (script.audioShift > Milliseconds{0})
    parts.push_back("音频时间戳比视频晚 " + SecondsText(script.audioShift) + " 秒");
  if (script.audioShift < Milliseconds{0})
    parts.push_back("音频时间戳比视频早 " + SecondsText(-script.audioShift) + " 秒");
  if (script.earlyVideoEvery)
    parts.push_back("每 " + std::to_string(*script.earlyVideoEvery) + " 个视频帧一帧时间戳倒退");
  if (script.audioGap) parts.push_back("音频" + SpanText(*script.audioGap));
  if (script.videoPause) parts.push_back("视频" + SpanText(*script.videoPause));
  if (script.clockJumpAt)
    parts.push_back(SecondsText(*script.clockJumpAt) + " 秒起时间戳跳快一小时");
  if (script.clockRestartAt)
    parts.push_back(SecondsText(*script.clockRestartAt) + " 秒起时间戳从 0 重来");
  if (script.sampleAccess) parts.push_back("先发 |RtmpSampleAccess");
  if (script.metadata == MetadataPlace::AfterHeaders) parts.push_back("onMetaData 在序列头之后");
  if (script.metadata == MetadataPlace::None) parts.push_back("没有 onMetaData");
  if (script.endOfSequenceEachLoop) parts.push_back("每轮片段末尾有序列结束标记");
  if (script.wrongTagSizeAt)
    parts.push_back("每次连接 " + SecondsText(*script.wrongTagSizeAt) + " 秒处一个标签长度出错");
}

}  // namespace

ScheduledState ScriptedRoom::StateAt(TimePoint now) const {
  // The member name hides the namespace's StateAt, so the free function is called by its qualified
  // name. It receives the elapsed time since setAt in milliseconds.
  return demo::StateAt(script, std::chrono::duration_cast<Milliseconds>(now - setAt));
}

ScriptedRooms::ScriptedRooms(TimePoint now) {
  Reset(now);
}

void ScriptedRooms::Set(const std::string& number, RoomScript script, TimePoint now) {
  // Both checks run before the lock, so a throw leaves the map unchanged.
  if (!IsRoomText(number))
    throw std::invalid_argument("a scripted room's text is 1 to 32 letters and digits: " + number);
  if (const auto problem = ScriptProblem(script)) throw std::invalid_argument(*problem);
  auto room = std::make_shared<ScriptedRoom>(number, std::move(script), now);
  const std::lock_guard lock(mutex_);
  // Assignment replaces any earlier room of this text, dropping only the map's reference to it.
  rooms_[number] = std::move(room);
}

void ScriptedRooms::Reset(TimePoint now) {
  // Builds the new map outside the lock and swaps it in, discarding rooms added by Set. Every room
  // gets `now` as its setAt, so all schedules start over.
  std::map<std::string, std::shared_ptr<ScriptedRoom>, std::less<>> own;
  for (const auto& [number, script] : HandTrialRooms())
    own[number] = std::make_shared<ScriptedRoom>(number, script, now);
  const std::lock_guard lock(mutex_);
  rooms_ = std::move(own);
}

std::shared_ptr<ScriptedRoom> ScriptedRooms::Find(std::string_view number) const {
  const std::lock_guard lock(mutex_);
  const auto found = rooms_.find(number);
  // std::less<> lets the map look up a string_view without building a std::string.
  return found == rooms_.end() ? nullptr : found->second;
}

DemoRoom ScriptedRooms::PageRoom(const ScriptedRoom& room, TimePoint now) const {
  // A room SiteRoom knows keeps its own texts. Any other room gets the default streamer, category
  // and 520 viewers, titled by DescribeScript.
  DemoRoom page = SiteRoom(room.number)
                      .value_or(DemoRoom{room.number, std::nullopt, "演示主播",
                                         DescribeScript(room.script), "演示", 520});
  // The state always comes from the script, even for a known room whose listed state differs.
  const RoomState state = room.StateAt(now).state;
  page.state = StateText(state);
  // The anti-code expires addressLifetime after the signer's own clock reads now, not after `now`,
  // and it is signed afresh on each call.
  if (state == RoomState::Live && room.script.addressLifetime) {
    page.antiCode =
        signer_.Sign(StreamName(page), AntiCodeSigner::Clock::now() + *room.script.addressLifetime);
  }
  return page;
}

std::vector<DemoRoom> ScriptedRooms::ListedRooms(TimePoint now) const {
  // Pointers are copied under the lock and pages are built after it is released, so PageRoom's
  // lookups and signing never hold mutex_. The order is the map's order of room texts.
  std::vector<std::shared_ptr<ScriptedRoom>> rooms;
  {
    const std::lock_guard lock(mutex_);
    for (const auto& [number, room] : rooms_)
      rooms.push_back(room);
  }
  std::vector<DemoRoom> listed;
  for (const auto& room : rooms) {
    DemoRoom page = PageRoom(*room, now);
    // Drops any anti-code PageRoom signed, so only a room's own page carries one.
    page.antiCode.reset();
    listed.push_back(std::move(page));
  }
  return listed;
}

const std::vector<std::pair<std::string, RoomScript>>& HandTrialRooms() {
  // 60 s live then 5 s off. Both stretches have lengths, so the schedule loops.
  const std::vector<Stretch> minuteLive = {{RoomState::Live, seconds(60)},
                                           {RoomState::Offline, seconds(5)}};
  // Built once, on the first call, and never changed afterwards. Fields not named keep
  // RoomScript's defaults.
  static const std::vector<std::pair<std::string, RoomScript>> rooms = {
      {"600100", RoomScript{.resetEvery = seconds(20)}},
      {"600200", RoomScript{.stallAfter = seconds(20)}},
      {"600300", RoomScript{.addressLifetime = seconds(60)}},
      {"600400", RoomScript{.resetEvery = seconds(20), .restartTimestamps = true}},
      {"600500", RoomScript{.resetEvery = seconds(20), .changeResolution = true}},
      {"600600", RoomScript{.schedule = {{RoomState::Live, seconds(120)},
                                         {RoomState::Offline, seconds(60)}}}},
      {"600700", RoomScript{.notFlv = true}},
      {"600800", RoomScript{.bitRate = 8'000'000}},
      {"600900", RoomScript{.startInsideGop = true}},
      {"601000", RoomScript{.audioShift = milliseconds(300)}},
      {"601100", RoomScript{.earlyVideoEvery = 25}},
      // A gap, a pause and the clock's jumps happen once a broadcast: each live stretch is one.
      {"601200",
       RoomScript{.schedule = minuteLive, .audioGap = TimeSpan{seconds(20), seconds(12)}}},
      {"601300",
       RoomScript{.schedule = minuteLive, .videoPause = TimeSpan{seconds(20), seconds(10)}}},
      {"601400",
       RoomScript{
           .schedule = minuteLive, .clockJumpAt = seconds(20), .clockRestartAt = seconds(40)}},
      {"601500", RoomScript{.sampleAccess = true, .metadata = MetadataPlace::AfterHeaders}},
      {"601600", RoomScript{.metadata = MetadataPlace::None}},
      {"601700", RoomScript{.endOfSequenceEachLoop = true}},
      {"601800", RoomScript{.resetEvery = seconds(30), .wrongTagSizeAt = seconds(10)}},
      {"601900", RoomScript{.hevc = true}},
  };
  return rooms;
}

std::string DescribeScript(const RoomScript& script) {
  std::vector<std::string> parts;
  // Phrases follow a fixed order. A script that sets nothing yields the generic title below.
  if (!script.schedule.empty()) parts.push_back("按时间表：" + ScheduleText(script.schedule));
  if (script.liveAfter) parts.push_back(SecondsText(*script.liveAfter) + " 秒后开播");
  if (script.offlineAfter) parts.push_back(SecondsText(*script.offlineAfter) + " 秒后下播");
  if (script.resetEvery)
    parts.push_back("每次连接 " + SecondsText(*script.resetEvery) + " 秒后被重置");
  if (script.stallAfter)
    parts.push_back("每次连接 " + SecondsText(*script.stallAfter) + " 秒后卡住");
  if (script.addressLifetime)
    parts.push_back("流地址 " + SecondsText(*script.addressLifetime) + " 秒后过期");
  if (script.restartTimestamps) parts.push_back("每次连接时间戳从 0 开始");
  if (script.changeResolution) parts.push_back("重连后换成另一种分辨率");
  if (script.hevc) parts.push_back("H.265 视频");
  if (script.unpaced) parts.push_back("不限速发送");
  // Shown in whole kbit/s by integer division: 8000000 gives "8000 kbit/s", and anything under
  // 1000 bit/s shows as 0.
  if (script.bitRate) parts.push_back("码率 " + std::to_string(*script.bitRate / 1000) + " kbit/s");
  if (script.endAfterBytes)
    parts.push_back("每次连接 " + std::to_string(*script.endAfterBytes) + " 字节后结束");
  if (script.endAfter)
    parts.push_back("每次连接 " + SecondsText(*script.endAfter) + " 秒流时间后结束");
  if (script.notFlv) parts.push_back("流地址返回网页");
  DescribeFaults(script, parts);
  if (parts.empty()) return "演示直播";
  std::string text;
  for (const std::string& part : parts)
    text += (text.empty() ? "" : "，") + part;
  return text;
}

}  // namespace quillane::demo
