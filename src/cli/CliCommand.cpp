#include "cli/CliCommand.h"

#include <cstddef>

namespace quillane {

const char* const kCliUsage =
    "usage: quillane-cli [--site ORIGIN] [--ca-file PEM] [--json] room [ROOM]\n"
    "       quillane-cli [--site ORIGIN] [--ca-file PEM] [--json] categories\n"
    "       quillane-cli [--site ORIGIN] [--ca-file PEM] [--json] live GID [PAGE]\n";

namespace {

// A count from the command line: decimal digits only, at most 9 of them, so it fits an int.
bool ReadCount(const std::string& text, int& value) {
  if (text.empty() || text.size() > 9) return false;
  int result = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  value = result;
  return true;
}

CliCommand Refuse(CliCommand command, std::string error) {
  command.action = CliAction::Usage;
  command.error = std::move(error);
  return command;
}

}  // namespace

CliCommand ParseCliCommand(const std::vector<std::string>& args) {
  CliCommand command;
  command.start = ParseStartOptions(args);
  if (!command.start.error.empty()) return Refuse(command, command.start.error);

  const std::vector<std::string>& rest = command.start.arguments;
  std::size_t next = 0;
  for (; next < rest.size() && rest[next].starts_with("--"); ++next) {
    if (rest[next] == "--") {
      ++next;
      break;
    }
    if (rest[next] == "--json") {
      command.json = true;
    } else if (rest[next] == "--help") {
      command.action = CliAction::Help;
      return command;
    } else {
      return Refuse(command, "unknown option " + rest[next]);
    }
  }
  if (next == rest.size()) return Refuse(command, "no command given");
  const std::string& verb = rest[next];
  const std::vector<std::string> operands(rest.begin() + static_cast<std::ptrdiff_t>(next) + 1,
                                          rest.end());

  if (verb == "room") {
    if (operands.size() > 1) return Refuse(command, "room takes one ROOM");
    command.action = CliAction::Room;
    if (!operands.empty()) command.room = operands[0];
    return command;
  }
  if (verb == "categories") {
    if (!operands.empty()) return Refuse(command, "categories takes no operand");
    command.action = CliAction::Categories;
    return command;
  }
  if (verb == "live") {
    if (operands.empty() || operands.size() > 2) return Refuse(command, "live takes GID [PAGE]");
    if (!ReadCount(operands[0], command.categoryId)) {
      return Refuse(command, "GID is a category id of digits, got \"" + operands[0] + "\"");
    }
    if (operands.size() == 2 && (!ReadCount(operands[1], command.page) || command.page < 1)) {
      return Refuse(command, "PAGE is a number from 1, got \"" + operands[1] + "\"");
    }
    command.action = CliAction::Live;
    return command;
  }
  return Refuse(command, "unknown command " + verb);
}

}  // namespace quillane
