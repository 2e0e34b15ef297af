#include "cli/CliCommand.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace quillane {

const char* const kCliUsage =
    "usage: quillane-cli [OPTIONS] room [ROOM] [--quality NAME] [--url | --play [--player CMD]]\n"
    "       quillane-cli [OPTIONS] record [ROOM] -o FILE [--quality NAME] [--duration SECONDS]\n"
    "                                        [--force]\n"
    "       quillane-cli [OPTIONS] categories\n"
    "       quillane-cli [OPTIONS] live GID [PAGE]\n"
    "       quillane-cli --help | --version\n";

const char* const kCliHelp =
    "usage: quillane-cli [OPTIONS] COMMAND [ARGUMENTS]\n"
    "\n"
    "Looks up a live room's stream addresses, plays or records a stream, and lists the site's\n"
    "categories and the rooms live in one.\n"
    "\n"
    "Commands:\n"
    "  room [ROOM]       the room's stream addresses, one line each: quality TAB address\n"
    "                    (without ROOM the site's default room)\n"
    "      --quality NAME  only the row of that quality; \"best\" is the first row\n"
    "      --url           only the chosen row's address (the first row without --quality)\n"
    "      --play          play the chosen address and wait for the player\n"
    "      --player CMD    the player's command line, split as a shell splits words but never\n"
    "                      run by a shell; the address comes last (default: the first of mpv,\n"
    "                      vlc, ffplay found on PATH)\n"
    "  record [ROOM] -o FILE\n"
    "                    write the chosen stream into FILE as it arrives (FILE.part until it\n"
    "                    ends); stops at the stream's end, after --duration, or on Ctrl+C, and\n"
    "                    FILE then ends after the last whole tag; a progress line on stderr\n"
    "      --quality NAME  the stream of that quality (default: the first row)\n"
    "      --duration SECONDS  of the stream's own time\n"
    "      --force         replace an existing FILE\n"
    "  categories        the site's categories, one line each: id TAB name\n"
    "  live GID [PAGE]   page PAGE (default 1) of the rooms live in category GID: a line\n"
    "                    \"page N/M\", then one line per room: streamer TAB title TAB viewers\n"
    "                    TAB room number\n"
    "\n"
    "Options (before or after the command; \"--\" ends them):\n"
    "  --site ORIGIN     the site's https:// origin instead of the settings file's or the\n"
    "                    built-in one\n"
    "  --ca-file PEM     trust the certificates in PEM for the site (\"\": the system's)\n"
    "  --json            write one JSON object to stdout instead of lines (room, categories,\n"
    "                    live)\n"
    "  --help            show this help\n"
    "  --version         show the version\n"
    "\n"
    "Settings file:\n"
    "  $XDG_CONFIG_HOME/quillane/settings.json (without XDG_CONFIG_HOME:\n"
    "  ~/.config/quillane/settings.json) may name the site and its CA file for every run:\n"
    "    {\"origin\": \"https://live.example.com\", \"caFile\": \"/path/to/ca.pem\"}\n"
    "  --site and --ca-file take precedence. A file that cannot be used is reported on stderr\n"
    "  (\"quillane-cli: settings ignored: ...\") and left as it is.\n"
    "\n"
    "Exit status:\n"
    "  0  the lookup worked (also when a room lists no streams); the player ended with 0; the\n"
    "     recording ended at the stream's end, the duration or Ctrl+C\n"
    "  1  the site's answer is a message the window would show (stderr: \"信息：\" and the\n"
    "     text; with --json stdout holds {\"message\": TEXT})\n"
    "  2  usage error, or FILE exists without --force, or FILE cannot be written\n"
    "  3  the download failed (stderr: \"quillane-cli: download failed: REASON (ADDRESS)\");\n"
    "     a recording cut in the middle keeps what arrived in FILE\n"
    "  4  the answer arrived but could not be read (stderr: what could not be read, or the\n"
    "     limit it passed: a JSON text of 4 MiB, 512 levels of nesting)\n"
    "  5  the room has no stream of the quality asked for (stderr: the qualities it has)\n"
    "  6  no player was found, or the player did not end with 0 (stderr: its status)\n"
    "  With 3 and 4 stdout is empty, or with --json holds\n"
    "  {\"error\": {\"kind\": KIND, \"reason\": REASON, \"address\": ADDRESS}}, KIND one of\n"
    "  unresolved, refused, timeout, tls, redirects, too-large, bad-input, http-status, other,\n"
    "  or unreadable for 4. A list is read up to its first 10000 rows; past them a line on\n"
    "  stderr says so.\n";

namespace {

// A count from the command line: decimal digits only, at most 18 of them, so that it fits the
// 64 bits ids and pages are held in.
bool ReadCount(const std::string& text, std::int64_t& value) {
  if (text.empty() || text.size() > 18) return false;
  std::int64_t result = 0;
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

// A duration in seconds: digits with an optional fraction, above 0 and at most a day.
std::optional<std::chrono::milliseconds> ReadSeconds(const std::string& text) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  long long whole = 0;
  long long thousandths = 0;
  int fractionDigits = -1;  // -1: no point seen
  for (const char c : text) {
    if (c == '.' && fractionDigits < 0) {
      fractionDigits = 0;
      continue;
    }
    if (c < '0' || c > '9') return std::nullopt;
    if (fractionDigits < 0) {
      whole = whole * 10 + (c - '0');
    } else if (fractionDigits < 3) {
      thousandths = thousandths * 10 + (c - '0');
      ++fractionDigits;
    }
  }
  if (fractionDigits == 0) return std::nullopt;  // "5." is no number
  for (int d = std::max(fractionDigits, 0); d < 3; ++d)
    thousandths *= 10;
  const long long ms = whole * 1000 + thousandths;
  if (ms <= 0 || ms > 24LL * 3600 * 1000) return std::nullopt;
  return std::chrono::milliseconds(ms);
}

// The options that belong to one command only.
std::string CheckCommandOptions(const CliCommand& command, bool qualityGiven, bool durationGiven) {
  const bool room = command.action == CliAction::Room;
  const bool record = command.action == CliAction::Record;
  if (qualityGiven && !room && !record) return "--quality goes with room or record";
  if ((command.urlOnly || command.play) && !room) return "--url and --play go with room";
  if (command.player && !command.play) return "--player goes with --play";
  if (command.urlOnly && command.play) return "--url and --play exclude each other";
  if (command.json && (command.urlOnly || command.play || record)) {
    return "--json does not go with --url, --play or record";
  }
  if (!record && (durationGiven || command.force || !command.output.empty())) {
    return "-o, --duration and --force go with record";
  }
  if (record && command.output.empty()) return "record needs -o FILE";
  return {};
}

// The command and its operands, once the options are out.
CliCommand ReadCommand(CliCommand command, const std::vector<std::string>& words) {
  if (words.empty()) return Refuse(command, "no command given");
  const std::string& verb = words[0];
  const std::vector<std::string> operands(words.begin() + 1, words.end());
  if (verb == "room" || verb == "record") {
    if (operands.size() > 1) return Refuse(command, verb + " takes one ROOM");
    command.action = verb == "room" ? CliAction::Room : CliAction::Record;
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
  bool durationGiven = false;
  std::optional<std::string> durationText;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool missing = false;
    if (optionsEnded || (!arg.starts_with("--") && arg != "-o")) {
      words.push_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--json") {
      command.json = true;
    } else if (arg == "--help") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (arg == "--url") {
      command.urlOnly = true;
    } else if (arg == "--play") {
      command.play = true;
    } else if (arg == "--force") {
      command.force = true;
    } else if (TakeStartOption(args, i, startArgs)) {
      // ParseStartOptions reads them below
    } else if (auto quality = TakeOptionValue(args, i, "--quality", missing)) {
      command.quality = std::move(*quality);
    } else if (auto player = TakeOptionValue(args, i, "--player", missing)) {
      command.player = std::move(*player);
    } else if (auto duration = TakeOptionValue(args, i, "--duration", missing)) {
      durationGiven = true;
      durationText = std::move(*duration);
    } else if (auto output = TakeOptionValue(args, i, "-o", missing)) {
      command.output = std::move(*output);
      if (command.output.empty() && !missing) return Refuse(command, "-o needs a file name");
    } else if (auto longOutput = TakeOptionValue(args, i, "--output", missing)) {
      command.output = std::move(*longOutput);
      if (command.output.empty() && !missing) return Refuse(command, "-o needs a file name");
    } else {
      return Refuse(command, "unknown option " + arg);
    }
    if (missing) return Refuse(command, arg + " needs a value");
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
  command = ReadCommand(command, words);
  if (command.action == CliAction::Usage) return command;
  if (durationText) {
    command.duration = ReadSeconds(*durationText);
    if (!command.duration) {
      return Refuse(command, "--duration takes seconds above 0, got \"" + *durationText + "\"");
    }
  }
  if (const std::string error =
          CheckCommandOptions(command, command.quality.has_value(), durationGiven);
      !error.empty()) {
    return Refuse(command, error);
  }
  return command;
}

}  // namespace quillane
