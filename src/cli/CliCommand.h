#pragma once

// The console front end's command line:
//   quillane-cli [--site ORIGIN] [--ca-file PEM] [--json] room [ROOM]
//   quillane-cli [--site ORIGIN] [--ca-file PEM] [--json] categories
//   quillane-cli [--site ORIGIN] [--ca-file PEM] [--json] live GID [PAGE]

#include <string>
#include <vector>

#include "app/StartOptions.h"

namespace quillane {

enum class CliAction { Usage, Help, Room, Categories, Live };

struct CliCommand {
  CliAction action = CliAction::Usage;
  StartOptions start;
  bool json = false;
  std::string room;    // UTF-8, as given; empty when omitted
  int categoryId = 0;  // live: the category id as the category list gives it
  int page = 1;        // live: the page wanted, from 1
  std::string error;   // for Usage: what was wrong
};

extern const char* const kCliUsage;

CliCommand ParseCliCommand(const std::vector<std::string>& args);

}  // namespace quillane
