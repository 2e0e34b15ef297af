#include "cli/CliCommand.h"

#include <cstddef>
#include <string_view>

namespace quillane {

const char* const kCliUsage =
    "usage: quillane-cli [OPTIONS] room [ROOM]\n"
    "       quillane-cli [OPTIONS] categories\n"
    "       quillane-cli [OPTIONS] live GID [PAGE]\n"
    "       quillane-cli --help | --version\n";

const char* const kCliHelp =
    "usage: quillane-cli [OPTIONS] COMMAND [ARGUMENTS]\n"
    "\n"
    "Looks up a live room's stream addresses, the site's categories and the rooms live in one.\n"
    "\n"
    "Commands:\n"
    "  room [ROOM]       the room's stream addresses, one line each: quality TAB address\n"
    "                    (without ROOM the site's default room)\n"
    "  categories        the site's categories, one line each: id TAB name\n"
    "  live GID [PAGE]   page PAGE (default 1) of the rooms live in category GID: a line\n"
    "                    \"page N/M\", then one line per room: streamer TAB title TAB viewers\n"
    "                    TAB room number\n"
    "\n"
    "Options (before or after the command; \"--\" ends them):\n"
    "  --site ORIGIN     the site's https:// origin instead of the built-in one\n"
    "  --ca-file PEM     trust the certificates in PEM for the site\n"
    "  --json            write one JSON object to stdout instead of lines\n"
    "  --help            show this help\n"
    "  --version         show the version\n"
    "\n"
    "Exit status:\n"
    "  0  the lookup worked (also when a room lists no streams)\n"
    "  1  the site's answer is a message the window would show (stderr: \"信息：\" and the\n"
    "     text; with --json stdout holds {\"message\": TEXT})\n"
    "  2  usage error\n"
    "  3  the download failed (stderr: \"quillane-cli: download failed: REASON (ADDRESS)\")\n"
    "  4  the answer arrived but could not be read (stderr: what could not be read)\n"
    "  With 3 and 4 stdout is empty, or with --json holds\n"
    "  {\"error\": {\"kind\": KIND, \"reason\": REASON, \"address\": ADDRESS}}, KIND one of\n"
    "  unresolved, refused, timeout, tls, redirects, too-large, bad-input, http-status, other,\n"
    "  or unreadable for 4.\n";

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

bool IsStartOption(std::string_view arg) {
  return arg == "--site" || arg == "--ca-file" || arg.starts_with("--site=") ||
         arg.starts_with("--ca-file=");
}

// The command and its operands, once the options are out.
CliCommand ReadCommand(CliCommand command, const std::vector<std::string>& words) {
  if (words.empty()) return Refuse(command, "no command given");
  const std::string& verb = words[0];
  const std::vector<std::string> operands(words.begin() + 1, words.end());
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

}  // namespace

CliCommand ParseCliCommand(const std::vector<std::string>& args) {
  CliCommand command;
  std::vector<std::string> startArgs;  // --site and --ca-file with their values, in order
  std::vector<std::string> words;      // the command and its operands
  bool help = false;
  bool version = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || !arg.starts_with("--")) {
      words.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--json") {
      command.json = true;
    } else if (arg == "--help") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (IsStartOption(arg)) {
      startArgs.push_back(arg);
      if (arg.find('=') == std::string::npos && i + 1 < args.size()) startArgs.push_back(args[++i]);
    } else {
      return Refuse(command, "unknown option " + arg);
    }
  }
  if (help) {
    command.action = CliAction::Help;
    return command;
  }
  if (version) {
    command.action = CliAction::Version;
    return command;
  }
  command.start = ParseStartOptions(startArgs);
  if (!command.start.error.empty()) return Refuse(command, command.start.error);
  return ReadCommand(command, words);
}

}  // namespace quillane
