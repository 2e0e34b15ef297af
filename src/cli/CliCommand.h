#pragma once

// The console front end's command line. Options may stand before or after the command; "--"
// ends them, so that an operand may begin with "--".
//   quillane-cli [OPTIONS] room [ROOM]
//   quillane-cli [OPTIONS] categories
//   quillane-cli [OPTIONS] live GID [PAGE]

#include <string>
#include <vector>

#include "app/StartOptions.h"

namespace quillane {

enum class CliAction { Usage, Help, Version, Room, Categories, Live };

struct CliCommand {
  CliAction action = CliAction::Usage;
  StartOptions start;
  bool json = false;
  std::string room;    // UTF-8, as given; empty when omitted
  int categoryId = 0;  // live: the category id as the category list gives it
  int page = 1;        // live: the page wanted, from 1
  std::string error;   // for Usage: what was wrong
};

// The short form of every command, for a usage error.
extern const char* const kCliUsage;

// --help: the commands, the options and every exit status.
extern const char* const kCliHelp;

CliCommand ParseCliCommand(const std::vector<std::string>& args);

}  // namespace quillane
