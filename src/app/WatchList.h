#pragma once

// The rooms a user watches, kept between runs in watch.json in the user's configuration folder
// ({"rooms": [{"room": "100100", "quality": "超清"}, {"room": "lpl"}]}, UTF-8). Both front ends
// read and write the same file. It is written whole to a file beside it and renamed over it, so
// a crash never leaves half a list; a file that does not parse is moved aside to watch.json.bad,
// never overwritten.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "record/Watcher.h"

namespace quillane {

struct WatchListFile {
  std::vector<WatchEntry> rooms;
  // Why the list could not be read as it was, for a person: empty when it was read or was not
  // there yet (an empty list then).
  std::string problem;
};

// The list's place: watch.json in the user's configuration folder; nullopt when the system
// names no such folder.
std::optional<std::filesystem::path> WatchListPath();

// Reads the list at `path`. A missing file is an empty list. A file that does not parse (or
// holds something other than a list of rooms) is renamed to PATH.bad and the problem says so;
// the list is then empty.
WatchListFile ReadWatchList(const std::filesystem::path& path);

// Writes the list to PATH.new, forces it to the disk and renames it over PATH (making the
// folder where needed). The reason when it failed; empty when it worked.
std::string WriteWatchList(const std::filesystem::path& path, const std::vector<WatchEntry>& rooms);

// The list with the room added (its quality replaced when it is there already) or removed.
std::vector<WatchEntry> WithRoom(std::vector<WatchEntry> rooms, const WatchEntry& entry);
std::vector<WatchEntry> WithoutRoom(std::vector<WatchEntry> rooms, const std::string& room);

}  // namespace quillane
