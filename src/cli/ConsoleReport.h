#pragma once

// How the console front end tells a lookup's result: rows on stdout, a message box's text or a
// failure on stderr, and the exit status that says which it was.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "directory/CategoryLoader.h"
#include "directory/LiveListPager.h"
#include "http/FetchFailure.h"
#include "room/RoomResult.h"
#include "text/Text.h"

namespace quillane {

inline constexpr int kExitDone = 0;
inline constexpr int kExitMessage = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitDownloadFailed = 3;
inline constexpr int kExitUnreadable = 4;
inline constexpr int kExitNoSuchQuality = 5;
inline constexpr int kExitPlayer = 6;

// A line that refuses what was asked; returns kExitUsage.
int Refuse(std::ostream& err, const std::string& line);

// What a result means for the console, beside its rows.
struct ConsoleOutcome {
  Text address;                           // what was asked for (code page 936)
  std::optional<FetchFailure> failure;    // the download failed
  std::optional<std::string> unreadable;  // what arrived could not be read: what, in English
  std::optional<Text> message;            // the message box the window would show
};

// What could not be read in an answer that arrived, in English; nullopt when it was read.
std::optional<std::string> Unreadable(const RoomResult& result);
std::optional<std::string> Unreadable(const CategoryResult& result);
std::optional<std::string> Unreadable(const LiveListResult& result);

// Why no row has the quality a command named, for one line on stderr: the names there are.
std::string NoSuchQualityReason(const std::vector<StreamRow>& rows,
                                const std::optional<std::string>& quality);

// Past the row cap, one line on stderr that says only the first rows (of `what`: "rooms") are
// listed; nothing otherwise.
void ReportCapped(bool capped, std::string_view what, std::ostream& err);

// Tells what went wrong and returns its exit status: a failure (3) before an unreadable answer (4)
// before a message (1). On 3 and 4 stdout is empty, or the error object with `json`. nullopt when
// nothing went wrong: the command goes on with the result.
std::optional<int> ReportProblem(const ConsoleOutcome& outcome, bool json, std::ostream& out,
                                 std::ostream& err);

}  // namespace quillane
