#include "service/WatchList.h"

#include <algorithm>
#include <system_error>

#include "platform/ConfigFolder.h"
#include "platform/Environment.h"
#include "platform/FileReplace.h"
#include "platform/OwnedFile.h"
#include "platform/Utf8Path.h"
#include "script/JsonDocument.h"
#include "text/CodePage.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

// The list is a few rooms; a file far larger than any list is no list.
constexpr std::uintmax_t kLargestFile = 1024 * 1024;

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

std::optional<std::vector<WatchEntry>> Parse(const std::string& utf8) {
  JsonDocument document;
  if (!document.Parse(Utf8ToGbk(utf8))) return std::nullopt;
  const int count = document.Count("rooms");
  if (count < 0) return std::nullopt;
  std::vector<WatchEntry> rooms;
  for (int i = 0; i < count; ++i) {
    const Text prefix = "rooms[" + text::IntegerToText(i) + "].";
    WatchEntry entry;
    entry.room = GbkToUtf8(document.GetText(prefix + "room"));
    entry.quality = GbkToUtf8(document.GetText(prefix + "quality"));
    if (entry.room.empty()) return std::nullopt;
    rooms.push_back(std::move(entry));
  }
  return rooms;
}

// PATH.bad, or the first of PATH.bad.2, PATH.bad.3, ... that is not taken: an earlier list kept
// aside is never replaced.
std::filesystem::path AsideName(const std::filesystem::path& path) {
  std::filesystem::path aside = path;
  aside += ".bad";
  std::error_code ignored;
  for (int n = 2; std::filesystem::exists(aside, ignored) && n < 1000; ++n) {
    aside = path;
    aside += ".bad." + std::to_string(n);
  }
  return aside;
}

}  // namespace

std::optional<std::filesystem::path> WatchListPath() {
  const std::optional<std::filesystem::path> folder = platform::UserConfigFolder();
  if (!folder) return std::nullopt;
  return *folder / "watch.json";
}

WatchListFile ReadWatchList(const std::filesystem::path& path) {
  WatchListFile list;
  // One byte past the largest list tells a file too large to be one.
  std::string text;
  platform::OwnedFile file;
  platform::FileResult failed =
      file.Open(platform::PathToUtf8(path), platform::OwnedFile::Mode::Read);
  if (failed && failed->problem == platform::FileProblem::Missing) return list;
  if (!failed) failed = file.ReadAt(0, kLargestFile + 1, text);
  if (failed) {
    list.problem = "the watch list " + platform::QuotedPath(path) +
                   " cannot be read: " + failed->reason + "; it is left as it is";
    list.writable = false;
    return list;
  }
  file.Close();
  if (text.size() <= kLargestFile) {
    if (std::optional<std::vector<WatchEntry>> rooms = Parse(text)) {
      list.rooms = std::move(*rooms);
      return list;
    }
  }
  const std::filesystem::path aside = AsideName(path);
  const platform::FileResult moved =
      platform::RenameOver(platform::PathToUtf8(path), platform::PathToUtf8(aside));
  list.problem = "the watch list " + platform::QuotedPath(path) + " is not a list of rooms";
  list.problem += !moved
                      ? "; it was kept as " + platform::QuotedPath(aside) + " and a new list begins"
                      : " and could not be moved aside: " + moved->reason;
  list.writable = !moved;
  return list;
}

std::optional<std::string> WriteWatchList(const std::filesystem::path& path,
                                          const std::vector<WatchEntry>& rooms) {
  std::string json = "{\"rooms\": [";
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    json += i == 0 ? "\n  " : ",\n  ";
    json += "{\"room\": " + JsonText(rooms[i].room);
    if (!rooms[i].quality.empty()) json += ", \"quality\": " + JsonText(rooms[i].quality);
    json += "}";
  }
  json += rooms.empty() ? "]}\n" : "\n]}\n";

  std::error_code ignored;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ignored);
  // A name of this process's own: the window and the console saving at the same moment must
  // not write into one file, which then replaces the list with both lists' bytes mixed.
  std::filesystem::path fresh = path;
  fresh += ".new." + std::to_string(platform::ProcessNumber());
  const std::string freshName = platform::PathToUtf8(fresh);
  platform::OwnedFile file;
  platform::FileResult failed = file.Open(freshName, platform::OwnedFile::Mode::Replace);
  if (!failed) failed = file.Write(json);
  if (!failed) failed = file.Sync();
  // Closed before anything else: Windows removes or renames no file that is open.
  const platform::FileResult closed = file.Close();
  if (!failed) failed = closed;
  if (failed) {
    std::filesystem::remove(fresh, ignored);
    return "cannot write " + platform::QuotedPath(fresh) + ": " + failed->reason;
  }
  const platform::FileResult replaced = platform::RenameOver(freshName, platform::PathToUtf8(path));
  if (replaced) {
    std::filesystem::remove(fresh, ignored);
    return "cannot rename " + platform::QuotedPath(fresh) + ": " + replaced->reason;
  }
  return std::nullopt;
}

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
