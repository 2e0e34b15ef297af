#include "service/WatchList.h"

#include <algorithm>
#include <system_error>

#include "platform/ConfigFolder.h"
#include "platform/Environment.h"
#include "platform/FileLock.h"
#include "platform/FileReplace.h"
#include "platform/OwnedFile.h"
#include "platform/Utf8Path.h"
#include "script/JsonLiteralParser.h"
#include "script/JsonMembers.h"
#include "text/CodePage.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

// The list is a few rooms; a file far larger than any list is no list.
constexpr std::size_t kLargestFile = 1024 * 1024;

// A JSON string of UTF-8 text.
std::string JsonText(const std::string& text) {
  std::string json = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      json += '\\';
      json += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      json += escaped;
    } else {
      json += c;
    }
  }
  return json + "\"";
}

// {"rooms": [{"room": "100100", "quality": "超清"}, ...]}, UTF-8 with or without a byte-order
// mark; nullopt when it is anything else.
std::optional<std::vector<WatchEntry>> Parse(std::string_view utf8) {
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  const json::LiteralResult parsed = json::ParseLiteral(Utf8ToWide(utf8));
  if (parsed.outcome != json::LiteralResult::Outcome::Parsed || !parsed.value.IsObject()) {
    return std::nullopt;
  }
  const json::Value* list = parsed.value.AsObject().Find(u"rooms");
  if (list == nullptr || !list->IsArray()) return std::nullopt;
  std::vector<WatchEntry> rooms;
  for (const json::Value& element : list->AsArray().elements) {
    if (!element.IsObject()) return std::nullopt;
    bool wrong = false;
    std::optional<std::string> room = json::StringMember(element.AsObject(), u"room", wrong);
    std::optional<std::string> quality = json::StringMember(element.AsObject(), u"quality", wrong);
    if (wrong || !room || room->empty()) return std::nullopt;
    rooms.push_back({std::move(*room), quality.value_or("")});
  }
  return rooms;
}

// The lock every change of the list takes: a file of its own beside the list.
std::string LockName(const std::filesystem::path& path) {
  return platform::PathToUtf8(path) + ".lock";
}

// The rooms in the file at `path` as they are now, read through one handle: a list replaced
// meanwhile is read whole, the old one or the new. `text` gets the bytes when they are no list.
struct ReadOutcome {
  std::optional<std::vector<WatchEntry>> rooms;  // nullopt: missing (empty) or unreadable
  bool missing = false;
  std::optional<std::string> unreadable;  // why it cannot be read
};

ReadOutcome ReadRooms(const std::filesystem::path& path) {
  ReadOutcome read;
  // One byte past the largest list tells a file too large to be one.
  std::string text;
  platform::OwnedFile file;
  platform::FileResult failed =
      file.Open(platform::PathToUtf8(path), platform::OwnedFile::Mode::Read);
  if (failed && failed->problem == platform::FileProblem::Missing) {
    read.missing = true;
    read.rooms.emplace();
    return read;
  }
  if (!failed) failed = file.ReadAt(0, kLargestFile + 1, text);
  if (failed) {
    read.unreadable = failed->reason;
    return read;
  }
  if (text.size() <= kLargestFile) read.rooms = Parse(text);
  return read;
}

// Moves the list that is no list aside, under a name nothing has: PATH.bad, PATH.bad.2, ...
std::string MoveAside(const std::filesystem::path& path, WatchListFile& list) {
  std::string problem = "the watch list " + platform::QuotedPath(path) + " is not a list of rooms";
  for (int n = 1;; ++n) {
    std::filesystem::path aside = path;
    aside += n == 1 ? std::string(".bad") : ".bad." + std::to_string(n);
    const platform::FileResult moved =
        platform::RenameWithoutReplacing(platform::PathToUtf8(path), platform::PathToUtf8(aside));
    if (!moved)
      return problem + "; it was kept as " + platform::QuotedPath(aside) + " and a new list begins";
    if (moved->problem != platform::FileProblem::NameTaken) {
      list.writable = false;
      return problem + " and could not be moved aside: " + moved->reason;
    }
  }
}

// Takes the list's lock, waiting for it; the problem when it cannot be had.
std::optional<WatchListFile> Lock(const std::filesystem::path& path, platform::FileLock& lock) {
  const platform::FileResult locked =
      lock.Take(LockName(path), platform::FileLock::Wait::UntilFree);
  if (!locked) return std::nullopt;
  WatchListFile list;
  list.problem = "the watch list " + platform::QuotedPath(path) +
                 " cannot be locked: " + locked->reason + "; it is left as it is";
  list.writable = false;
  return list;
}

// Reads the list; the caller holds the lock, so one that is no list may be moved aside.
WatchListFile ReadLocked(const std::filesystem::path& path) {
  WatchListFile list;
  const ReadOutcome read = ReadRooms(path);
  if (read.unreadable) {
    list.problem = "the watch list " + platform::QuotedPath(path) +
                   " cannot be read: " + *read.unreadable + "; it is left as it is";
    list.writable = false;
  } else if (read.rooms) {
    list.rooms = *read.rooms;
  } else {
    list.problem = MoveAside(path, list);
  }
  return list;
}

// Writes the list; the caller holds the lock.
std::optional<std::string> WriteLocked(const std::filesystem::path& path,
                                       const std::vector<WatchEntry>& rooms);

}  // namespace

std::optional<std::filesystem::path> WatchListPath() {
  const std::optional<std::filesystem::path> folder = platform::UserConfigFolder();
  if (!folder) return std::nullopt;
  return *folder / "watch.json";
}

WatchListFile ReadWatchList(const std::filesystem::path& path) {
  // A list that reads is read without the lock: it is replaced whole, never written in place.
  const ReadOutcome read = ReadRooms(path);
  if (read.rooms) {
    WatchListFile list;
    list.rooms = *read.rooms;
    return list;
  }
  // One that does not is looked at again under the lock before anything is moved aside: a writer
  // may have replaced it meanwhile.
  platform::FileLock lock;
  if (std::optional<WatchListFile> unlocked = Lock(path, lock)) return std::move(*unlocked);
  return ReadLocked(path);
}

WatchListFile UpdateWatchList(const std::filesystem::path& path, const RoomsChange& change) {
  std::error_code ignored;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  platform::FileLock lock;
  if (std::optional<WatchListFile> unlocked = Lock(path, lock)) return std::move(*unlocked);
  WatchListFile list = ReadLocked(path);
  if (!list.writable) return list;
  list.rooms = change(std::move(list.rooms));
  if (std::optional<std::string> failed = WriteLocked(path, list.rooms)) {
    list.problem = std::move(*failed);
    list.writable = false;
  }
  return list;
}

std::optional<std::string> WriteWatchList(const std::filesystem::path& path,
                                          const std::vector<WatchEntry>& rooms) {
  const WatchListFile written =
      UpdateWatchList(path, [&](std::vector<WatchEntry>) { return rooms; });
  if (written.writable) return std::nullopt;
  return written.problem;
}

namespace {

// What a save that was cut short (the process killed mid-write) left: PATH.new.PID files. Only
// a writer holding the lock writes them, so under the lock any that are there are stale.
void RemoveStaleCopies(const std::filesystem::path& path) {
  std::error_code error;
  const std::string prefix = platform::PathToUtf8(path.filename()) + ".new.";
  for (const auto& entry : std::filesystem::directory_iterator(
           path.parent_path().empty() ? "." : path.parent_path(), error)) {
    const std::string name = platform::PathToUtf8(entry.path().filename());
    if (name.compare(0, prefix.size(), prefix) == 0) std::filesystem::remove(entry.path(), error);
  }
}

std::optional<std::string> WriteLocked(const std::filesystem::path& path,
                                       const std::vector<WatchEntry>& rooms) {
  RemoveStaleCopies(path);
  std::string json = "{\"rooms\": [";
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    json += i == 0 ? "\n  " : ",\n  ";
    json += "{\"room\": " + JsonText(rooms[i].room);
    if (!rooms[i].quality.empty()) json += ", \"quality\": " + JsonText(rooms[i].quality);
    json += "}";
  }
  json += rooms.empty() ? "]}\n" : "\n]}\n";

  // A name of this process's own: the window and the console saving at the same moment must
  // not write into one file, which then replaces the list with both lists' bytes mixed.
  return platform::ReplaceWholeFile(path, json);
}

}  // namespace

std::vector<WatchEntry> WithRoom(std::vector<WatchEntry> rooms, const WatchEntry& entry) {
  const auto same = std::find_if(rooms.begin(), rooms.end(),
                                 [&](const WatchEntry& e) { return e.room == entry.room; });
  if (same != rooms.end()) {
    same->quality = entry.quality;
  } else {
    rooms.push_back(entry);
  }
  return rooms;
}

std::vector<WatchEntry> WithoutRoom(std::vector<WatchEntry> rooms, const std::string& room) {
  rooms.erase(std::remove_if(rooms.begin(), rooms.end(),
                             [&](const WatchEntry& e) { return e.room == room; }),
              rooms.end());
  return rooms;
}

}  // namespace quillane
