#pragma once

// The console front end's command line. Options may stand before or after the command; "--"
// ends them, so that an operand may begin with "--".
//   quillane-cli [OPTIONS] room [ROOM] [--quality NAME] [--url | --play [--player COMMAND]]
//   quillane-cli [OPTIONS] record [ROOM] -o FILE [--quality NAME] [--duration SECONDS] [--force]
//   quillane-cli [OPTIONS] categories
//   quillane-cli [OPTIONS] live GID [PAGE]

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/StartOptions.h"

namespace quillane {

enum class CliAction { Usage, Help, Version, Room, Record, Categories, Live };

struct CliCommand {
  CliAction action = CliAction::Usage;
  StartOptions start;
  bool json = false;
  std::string room;             // room, record: UTF-8, as given; empty when omitted
  std::int64_t categoryId = 0;  // live: the category id as the category list gives it
  std::int64_t page = 1;        // live: the page wanted, from 1
  // room, record: the quality to keep ("best": the first row); nullopt keeps every row (room) or
  // takes the first (record).
  std::optional<std::string> quality;
  bool urlOnly = false;                               // room: print only the chosen row's address
  bool play = false;                                  // room: hand the chosen address to a player
  std::optional<std::string> player;                  // room --play: the player's command line
  std::string output;                                 // record: the file to write
  std::optional<std::chrono::milliseconds> duration;  // record: of the stream's own time
  bool force = false;                                 // record: replace an existing file
  std::string error;                                  // for Usage: what was wrong
};

// The short form of every command, for a usage error.
extern const char* const kCliUsage;

// --help: the commands, the options and every exit status.
extern const char* const kCliHelp;

CliCommand ParseCliCommand(const std::vector<std::string>& args);

}  // namespace quillane
