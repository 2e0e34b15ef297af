#pragma once

// The console front end's command line. Options may stand before or after the command; "--"
// ends them, so that an operand may begin with "--".
//   quillane-cli [OPTIONS] room [ROOM] [--quality NAME] [--url | --play [--player COMMAND]]
//   quillane-cli [OPTIONS] record [ROOM] -o FILE [--quality NAME] [--duration SECONDS] [--force]
//                                [--retry-for SECONDS | --no-retry] [--on-part-done COMMAND]
//                                [--segment-time SECONDS] [--segment-size SIZE] [--mp4
//                                [--keep-flv]]
//   quillane-cli [OPTIONS] watch [ROOM...] [-o TEMPLATE] [--quality NAME] [--interval SECONDS]
//                               [--segment-time SECONDS] [--segment-size SIZE]
//   quillane-cli [OPTIONS] watch --add ROOM [--quality NAME] | --remove ROOM | --list
//   quillane-cli [OPTIONS] serve [--listen ADDRESS:PORT] [--password-file FILE | --new-password]
//                               [and watch's options but --quality]
//   quillane-cli [OPTIONS] repair FILE... [-o NAME] [--mp4 [--keep-flv]]
//                                [--segment-time SECONDS] [--segment-size SIZE]
//   quillane-cli [OPTIONS] categories
//   quillane-cli [OPTIONS] live GID [PAGE]

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/StartOptions.h"

namespace quillane {

enum class CliAction { Usage, Help, Version, Room, Record, Watch, Serve, Repair, Categories, Live };

// watch --add ROOM, --remove ROOM, --list: a change of the saved watch list instead of watching.
enum class WatchListChange { None, Add, Remove, List };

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
  bool noRetry = false;  // record: the stream's first end ends the recording
  // record: how long failed attempts in a row may last before it gives up; nullopt: the default
  std::optional<std::chrono::milliseconds> retryFor;
  // record: a new file at the first key frame past this much of the file's time or size
  std::optional<std::chrono::milliseconds> segmentTime;
  std::optional<std::uint64_t> segmentSize;  // bytes
  // record, watch: the program run on every finished part ("PROGRAM ARGS", the part's path
  // added last); nullopt: the settings file's, if any
  std::optional<std::string> onPartDone;
  // record, watch, repair: each finished file made into MP4 (the FLV removed unless kept)
  bool mp4 = false;
  bool keepFlv = false;
  std::vector<std::string> files;  // repair: the files to repair, UTF-8
  // watch: the rooms to watch (none: the saved list), how often each is looked up, and a
  // change of the saved list instead
  std::vector<std::string> rooms;
  std::optional<std::chrono::milliseconds> interval;
  WatchListChange watchList = WatchListChange::None;
  std::string listRoom;  // --add, --remove
  // serve: where the page is served (nullopt: 127.0.0.1:8765), and its password: read from a
  // file, or a new one made and kept in the configuration folder
  std::optional<std::string> listen;
  std::optional<std::string> passwordFile;
  bool newPassword = false;
  std::string error;  // for Usage: what was wrong
};

// The short form of every command, for a usage error.
extern const char* const kCliUsage;

// --help: the commands, the options and every exit status.
extern const char* const kCliHelp;

CliCommand ParseCliCommand(const std::vector<std::string>& args);

}  // namespace quillane
