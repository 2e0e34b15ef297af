/*
 * Keeps the watch list as a JSON file of rooms, each with an optional quality. ReadWatchList reads
 * the file up to a size bound and parses it through JsonDocument after converting it to code page
 * 936. A file that is not a list is renamed aside under a fresh .bad name. WriteWatchList
 * serialises the list itself, writes it to a per-process file beside the target, syncs it and
 * renames it over the target. WithRoom and WithoutRoom return changed copies for the caller to
 * write.
 */
#include "app/WatchList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/ConfigFolder.h"
#include "platform/Environment.h"
#include "platform/FileOpen.h"
#include "platform/FileReplace.h"
#include "platform/FileSync.h"
#include "platform/Utf8Path.h"
#include "script/JsonDocument.h"
#include "text/CodePage.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

// The list is a few rooms; a file far larger than any list is no list.
constexpr std::uintmax_t kLargestFile = 1024 * 1024;

std::string Quoted(const std::filesystem::path& path) {
  return "\"" + platform::PathToUtf8(path) + "\"";
}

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
  // The document reader works on code page 936 text, so the UTF-8 file is converted before parsing
  // and each value is converted back after reading.
  if (!document.Parse(Utf8ToGbk(utf8))) return std::nullopt;
  const int count = document.Count("rooms");
  // A negative count means there is no rooms array, so the file is no list.
  if (count < 0) return std::nullopt;
  std::vector<WatchEntry> rooms;
  for (int i = 0; i < count; ++i) {
    const Text prefix = "rooms[" + text::IntegerToText(i) + "].";
    WatchEntry entry;
    entry.room = GbkToUtf8(document.GetText(prefix + "room"));
    entry.quality = GbkToUtf8(document.GetText(prefix + "quality"));
    // A single entry without a room rejects the whole file; a missing quality just stays empty.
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
  // Tries PATH.bad, then PATH.bad.2 and onward up to PATH.bad.999, stopping at the first that does
  // not exist; an error while checking counts as not existing.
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
  std::error_code error;
  // An absent file, when finding that out raised no error, is an empty list with no problem.
  if (!std::filesystem::exists(path, error) && !error) return list;
  const std::uintmax_t size = error ? 0 : std::filesystem::file_size(path, error);
  std::string text;
  // A file over kLargestFile is not read; it falls through below as not a list and is moved aside.
  if (!error && size <= kLargestFile) {
    platform::File file = platform::OpenFile(platform::PathToUtf8(path), "rb");
    if (!file) {
      error = std::error_code(errno, std::generic_category());
    } else {
      text.resize(static_cast<std::size_t>(size));
      // Keeps only the bytes fread delivered, so a file that shrank after file_size leaves no zero
      // bytes behind.
      text.resize(std::fread(text.data(), 1, text.size(), file.get()));
      if (std::ferror(file.get())) error = std::error_code(EIO, std::generic_category());
    }
  }
  if (error) {
    list.problem = "the watch list " + Quoted(path) + " cannot be read: " + error.message() +
                   "; it is left as it is";
    // A file that cannot be read is neither moved nor marked writable, so a save never replaces a
    // list that may still be good.
    list.writable = false;
    return list;
  }
  if (size <= kLargestFile) {
    if (std::optional<std::vector<WatchEntry>> rooms = Parse(text)) {
      list.rooms = std::move(*rooms);
      return list;
    }
  }
  const std::filesystem::path aside = AsideName(path);
  const platform::FileResult moved =
      platform::RenameOver(platform::PathToUtf8(path), platform::PathToUtf8(aside));
  list.problem = "the watch list " + Quoted(path) + " is not a list of rooms";
  // RenameOver's result is empty when the rename worked and holds a reason when it failed; the
  // list becomes writable only once the bad file is out of the way.
  list.problem += !moved ? "; it was kept as " + Quoted(aside) + " and a new list begins"
                         : " and could not be moved aside: " + moved->reason;
  list.writable = !moved;
  return list;
}

std::string WriteWatchList(const std::filesystem::path& path,
                           const std::vector<WatchEntry>& rooms) {
  // Each room goes on a line of its own, indented two spaces, with its quality only when that is
  // not empty; an empty list is written as {"rooms": []} on one line.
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
  platform::File file = platform::OpenFile(platform::PathToUtf8(fresh), "wb");
  if (!file) return "cannot write " + Quoted(fresh) + ": " + std::strerror(errno);
  const bool written = std::fwrite(json.data(), 1, json.size(), file.get()) == json.size() &&
                       platform::SyncToDisk(file.get());
  // Taken before fclose, which may change errno, so a write or sync failure reports its own cause.
  const int writeError = errno;
  // Closed before anything else: Windows removes or renames no file that is open.
  const bool closed = std::fclose(file.release()) == 0;
  if (!written || !closed) {
    // When the write worked it was the close that failed, so the errno fclose left is reported.
    const std::string reason = std::strerror(written ? errno : writeError);
    std::filesystem::remove(fresh, ignored);
    return "cannot write " + Quoted(fresh) + ": " + reason;
  }
  const platform::FileResult replaced =
      platform::RenameOver(platform::PathToUtf8(fresh), platform::PathToUtf8(path));
  // A failed rename removes the temporary file and leaves the old list as it was.
  if (replaced) {
    std::filesystem::remove(fresh, ignored);
    return "cannot rename " + Quoted(fresh) + ": " + replaced->reason;
  }
  return {};
}

// Rooms match on their room text alone. A room already listed keeps its position and takes the new
// quality, even an empty one; a new room is appended at the end.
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

// Removes every entry with that room; a room not in the list leaves the list unchanged.
std::vector<WatchEntry> WithoutRoom(std::vector<WatchEntry> rooms, const std::string& room) {
  rooms.erase(std::remove_if(rooms.begin(), rooms.end(),
                             [&](const WatchEntry& e) { return e.room == room; }),
              rooms.end());
  return rooms;
}

}  // namespace quillane
