// What the page is shown: one event per change of a room whatever caused it, the files finished
// in this run, and event streams that lag or end.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "web/RoomJson.h"
#include "web/ServeState.h"

namespace quillane {
namespace {

using std::chrono::milliseconds;

// Builds a room view from an entry of the given name and an empty string, plus the given state;
// file, progress and the rest keep their defaults unless a test sets them.
WatchedRoomView Room(const std::string& name, JobState state) {
  WatchedRoomView room;
  room.entry = {name, ""};
  room.state = state;
  return room;
}

// The events' names in a stream's text, in order.
std::vector<std::string> EventNames(const std::string& text) {
  std::vector<std::string> names;
  // Each match of "event: " starts one name, and the search resumes one character past it; the
  // name runs from after those 7 characters up to the next newline, so "event: room\ndata: ..."
  // yields "room".
  for (std::size_t at = text.find("event: "); at != std::string::npos;
       at = text.find("event: ", at + 1)) {
    names.push_back(text.substr(at + 7, text.find('\n', at) - at - 7));
  }
  return names;
}

TEST(RoomJson, TellsStateFileAndRateInTheWindowsWords) {
  WatchedRoomView room = Room("100100", JobState::Recording);
  room.entry.quality = "超清";
  room.file = "/rec/100100/a \"b\".flv";
  room.progress.bytes = 1'000'000;
  room.progress.streamTime = milliseconds(4'050);
  room.converting = 1;
  // Worked numbers: 1,000,000 bytes over 4,050 ms is 8,000,000 bits / 4.05 s = 1,975,308.6 bit/s,
  // shown as 1975308, while the stream time is cut to one decimal, 4.0; the quotes in the path are
  // escaped in both file and fileName, and a converting count of 1 is shown as true.
  EXPECT_EQ(
      RoomJson(room),
      "{\"room\":\"100100\",\"quality\":\"超清\",\"state\":\"recording\","
      "\"stateText\":\"录制中，转换中\",\"detail\":\"\",\"file\":\"/rec/100100/a \\\"b\\\".flv\","
      "\"fileName\":\"a \\\"b\\\".flv\",\"bytes\":1000000,\"streamSeconds\":4.0,"
      "\"bitrate\":1975308,\"reconnections\":0,\"converting\":true}");
  const WatchedRoomView waiting = Room("lpl", JobState::Stopped);
  EXPECT_NE(RoomJson(waiting).find("\"stateText\":\"已停止\""), std::string::npos);
  // A stopped room with no stream time shows a rate of 0 instead of dividing by a zero duration.
  EXPECT_NE(RoomJson(waiting).find("\"bitrate\":0"), std::string::npos);
}

TEST(RoomJson, FileAddressesCarryTheirNamePercentEncoded) {
  FinishedFile file{7, "100100", "/rec/直播 1.flv", 2048, milliseconds(61'999)};
  // 61,999 ms is shown as 61.9, cut rather than rounded; the url is /files/, the id, then the
  // name's bytes percent-encoded with the space as %20, while "name" keeps the plain text.
  EXPECT_EQ(FileJson(file),
            "{\"id\":7,\"name\":\"直播 1.flv\",\"bytes\":2048,\"seconds\":61.9,"
            "\"url\":\"/files/7/%E7%9B%B4%E6%92%AD%201.flv\"}");
}

TEST(ServeState, EachChangeOfARoomIsOneEvent) {
  ServeState state;
  // Begin hands back the whole list as one "rooms" event plus upTo, the position the next Next
  // call reads on from.
  const ServeState::StreamText begun = state.Begin();
  EXPECT_EQ(EventNames(begun.text), std::vector<std::string>{"rooms"});
  std::vector<WatchedRoomView> rooms = {Room("a", JobState::Waiting), Room("b", JobState::Waiting)};
  state.Update(rooms, "");
  // A wait of 0 ms returns only what is already pending, here one "room" event for each room new
  // since Begin.
  ServeState::StreamText next = state.Next(begun.upTo, milliseconds(0));
  EXPECT_EQ(EventNames(next.text), (std::vector<std::string>{"room", "room"}));
  // Nothing changed: nothing to send, and the wait ends empty.
  state.Update(rooms, "");
  ServeState::StreamText idle = state.Next(next.upTo, milliseconds(10));
  EXPECT_EQ(idle.text, "");
  // upTo staying put means a loop on Next neither sends nor skips anything when no room changed.
  EXPECT_EQ(idle.upTo, next.upTo);

  rooms[1].state = JobState::Recording;
  rooms.erase(rooms.begin());
  // b starting to record and a leaving the list in one Update give a "removed" event, whose data
  // holds only the room's name, before b's "room" event.
  state.Update(rooms, "");
  next = state.Next(next.upTo, milliseconds(0));
  EXPECT_EQ(EventNames(next.text), (std::vector<std::string>{"removed", "room"}));
  EXPECT_NE(next.text.find("data: {\"room\":\"a\"}"), std::string::npos);
  EXPECT_NE(next.text.find("\"state\":\"recording\""), std::string::npos);
  // RoomJsonOf answers from the latest list, so a room just removed has no JSON.
  EXPECT_EQ(state.RoomJsonOf("a"), std::nullopt);
  ASSERT_TRUE(state.RoomJsonOf("b"));

  // A problem with the saved list sends every room again with it.
  state.Update(rooms, "watch.json is no list");
  // A new problem text is no change of a single room, so the whole list goes out again as one
  // "rooms" event.
  next = state.Next(next.upTo, milliseconds(0));
  EXPECT_EQ(EventNames(next.text), std::vector<std::string>{"rooms"});
  EXPECT_NE(state.RoomsJson().find("\"problem\":\"watch.json is no list\""), std::string::npos);
}

TEST(ServeState, AStreamThatFellBehindGetsEveryRoomAgain) {
  ServeState state;
  const std::uint64_t start = state.Begin().upTo;
  WatchedRoomView room = Room("a", JobState::Recording);
  room.file = "/rec/a.flv";
  // kMostPendingEvents + 1 updates, each with a new byte count, leave more changes than a stream
  // is held; a stream begun before them then gets one "rooms" event with the latest state, bytes
  // kMostPendingEvents + 1, instead of each change.
  for (std::size_t i = 0; i <= kMostPendingEvents; ++i) {
    room.progress.bytes = i + 1;
    state.Update({room}, "");
  }
  const ServeState::StreamText next = state.Next(start, milliseconds(0));
  EXPECT_EQ(EventNames(next.text), std::vector<std::string>{"rooms"});
  EXPECT_NE(next.text.find("\"bytes\":" + std::to_string(kMostPendingEvents + 1)),
            std::string::npos);
}

TEST(ServeState, AWaitingStreamWakesForAChangeAndEndsWithTheServer) {
  ServeState state;
  const std::uint64_t start = state.Begin().upTo;
  // The change comes 50 ms into a 30 s wait, so Next returning with that "room" event shows that
  // Update wakes a waiting stream.
  std::thread change([&] {
    std::this_thread::sleep_for(milliseconds(50));
    state.Update({Room("a", JobState::Waiting)}, "");
  });
  const ServeState::StreamText next = state.Next(start, std::chrono::seconds(30));
  change.join();
  EXPECT_EQ(EventNames(next.text), std::vector<std::string>{"room"});
  std::thread close([&] {
    std::this_thread::sleep_for(milliseconds(50));
    // Close during a 30 s wait must end it with closed set; the 10 s bound below tells a wake-up
    // from the wait running out.
    state.Close();
  });
  const auto before = std::chrono::steady_clock::now();
  EXPECT_TRUE(state.Next(next.upTo, std::chrono::seconds(30)).closed);
  close.join();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(10));
}

TEST(ServeState, FinishedPartsAreListedAndFollowTheirMp4) {
  ServeState state;
  const std::uint64_t start = state.Begin().upTo;
  // The process id keeps test runs side by side from sharing a folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("serve_state_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto part = [&](const std::string& room, const std::string& name) {
    return JobEvent{1, room, RecordingEvent{PartFinished{dir / name, milliseconds(5'000), 100}}};
  };
  // Ids go out in the order notes arrive, across rooms: a-001 gets 1, b-001 gets 2, a-002 gets 3,
  // and each note makes one "files" event.
  state.Note(part("a", "a-001.flv"));
  state.Note(part("b", "b-001.flv"));
  state.Note(part("a", "a-002.flv"));
  EXPECT_EQ(EventNames(state.Next(start, milliseconds(0)).text),
            (std::vector<std::string>{"files", "files", "files"}));
  const std::string files = state.FilesJson("a");
  EXPECT_NE(files.find("\"id\":1,\"name\":\"a-001.flv\""), std::string::npos) << files;
  EXPECT_NE(files.find("\"id\":3,\"name\":\"a-002.flv\""), std::string::npos) << files;
  EXPECT_EQ(files.find("b-001"), std::string::npos) << files;
  EXPECT_EQ(state.FilesJson("none"), "{\"room\":\"none\",\"files\":[]}");

  // Made into MP4, the FLV gone: the same entry is the MP4 now, with the MP4's size.
  std::ofstream(dir / "a-001.mp4") << std::string(300, 'm');
  // a-001.flv is never written to disk, so only the MP4 exists; entry 1 keeps its id and takes its
  // size, 300, from the file on disk rather than the 100 bytes the part reported.
  state.Note(JobEvent{1, "a", ConversionEnded{dir / "a-001.flv", dir / "a-001.mp4", {}, {}}});
  ASSERT_TRUE(state.File(1));
  EXPECT_EQ(state.File(1)->path, dir / "a-001.mp4");
  EXPECT_EQ(state.File(1)->bytes, 300u);
  // The FLV kept beside its MP4: both listed.
  std::ofstream(dir / "a-002.flv") << "flv";
  std::ofstream(dir / "a-002.mp4") << "mp4";
  state.Note(JobEvent{1, "a", ConversionEnded{dir / "a-002.flv", dir / "a-002.mp4", {}, {}}});
  // With both a-002 files present, id 3 stays on the FLV and the MP4 is listed under the next id,
  // 4.
  EXPECT_EQ(state.File(3)->path, dir / "a-002.flv");
  ASSERT_TRUE(state.File(4));
  EXPECT_EQ(state.File(4)->path, dir / "a-002.mp4");
  // A conversion that failed changes nothing.
  state.Note(JobEvent{1, "b", ConversionEnded{dir / "b-001.flv", {}, "no AAC", {}}});
  // The failed conversion, an empty output and an error text, leaves entry 2 on its FLV and makes
  // no id 5.
  EXPECT_EQ(state.File(2)->path, dir / "b-001.flv");
  EXPECT_FALSE(state.File(5));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quillane
