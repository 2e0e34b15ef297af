#pragma once

// The rooms a user watches, kept between runs in watch.json in the user's configuration folder
// ({"rooms": [{"room": "100100", "quality": "超清"}, {"room": "lpl"}]}, UTF-8 as it is, a
// byte-order mark accepted and none written). Both front ends, in any number of processes, read
// and change the same file: every change takes the list's lock (watch.json.lock beside it),
// reads the list afresh, changes it and writes it whole to a file beside it that is renamed over
// it, so that no change is lost and a crash never leaves half a list (nor, after the next change,
// the half-written copy). A reader reads through one handle and needs no lock. A file that does
// not parse is moved aside under the lock to watch.json.bad (watch.json.bad.2, ... when that is
// taken), never overwritten; one that cannot be read is left as it is and not written over.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "service/WatchPlan.h"

namespace quillane {

struct WatchListFile {
  std::vector<WatchEntry> rooms;
  // Why the list could not be read as it was, for a person: empty when it was read or was not
  // there yet (an empty list then).
  std::string problem;
  // False when the file is there but could not be read, or did not parse and could not be moved
  // aside: writing a list then would overwrite what the user may still want.
  bool writable = true;
};

// The list's place: watch.json in the user's configuration folder; nullopt when the system
// names no such folder.
std::optional<std::filesystem::path> WatchListPath();

// Reads the list at `path`. A missing file is an empty list. A file that does not parse (or
// holds something other than a list of rooms) is renamed to PATH.bad, or the first of
// PATH.bad.2, PATH.bad.3, ... not taken, and the problem says so; the list is then empty. A file
// that cannot be read stays where it is, the problem says why, and the list is not writable.
WatchListFile ReadWatchList(const std::filesystem::path& path);

// A change of the list: the rooms as they are now in, the rooms to keep out.
using RoomsChange = std::function<std::vector<WatchEntry>(std::vector<WatchEntry>)>;

// Changes the list under its lock: reads it as ReadWatchList does, hands its rooms to `change`
// and writes what comes back (making the folder where needed). The rooms written; when the list
// could not be read or written, the problem and not writable (nothing was changed).
WatchListFile UpdateWatchList(const std::filesystem::path& path, const RoomsChange& change);

// Replaces the list with `rooms`, as UpdateWatchList does. Why it failed, for a person; nullopt
// when it worked.
std::optional<std::string> WriteWatchList(const std::filesystem::path& path,
                                          const std::vector<WatchEntry>& rooms);

// The list with the room added (its quality replaced when it is there already) or removed.
std::vector<WatchEntry> WithRoom(std::vector<WatchEntry> rooms, const WatchEntry& entry);
std::vector<WatchEntry> WithoutRoom(std::vector<WatchEntry> rooms, const std::string& room);

}  // namespace quillane
