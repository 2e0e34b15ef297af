/*
 * Turns the command line's words into a CliCommand, or into a Usage command that carries the
 * reason for refusing them. ParseCliCommand works in stages. One pass sorts options from the
 * command's words and keeps option values as raw text. --help and --version then take precedence,
 * and the site options go to ParseStartOptions. ReadCommand sets the action from the verb and its
 * operands. The durations, sizes and listen address are then parsed, and CheckCommandOptions
 * refuses options that do not belong to the action. Each stage stops at its first error through
 * Refuse.
 */
#include "cli/CliCommand.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "web/ListenAddress.h"

namespace quillane {

// The short usage text beside kCliHelp's long one; both list the commands and options, so an
// option added to the parser belongs in both.
const char* const kCliUsage =
    "usage: quillane-cli [OPTIONS] room [ROOM] [--quality NAME] [--url | --play [--player CMD]]\n"
    "       quillane-cli [OPTIONS] record [ROOM] -o FILE [--quality NAME] [--duration SECONDS]\n"
    "                                        [--force] [--retry-for SECONDS | --no-retry]\n"
    "                                        [--segment-time SECONDS] [--segment-size SIZE]\n"
    "                                        [--on-part-done COMMAND] [--mp4 [--keep-flv]]\n"
    "       quillane-cli [OPTIONS] watch [ROOM...] [-o TEMPLATE] [--quality NAME]\n"
    "                                        [--interval SECONDS] [--segment-time SECONDS]\n"
    "                                        [--segment-size SIZE] [--on-part-done COMMAND]\n"
    "                                        [--mp4 [--keep-flv]]\n"
    "       quillane-cli [OPTIONS] watch --add ROOM [--quality NAME] | --remove ROOM | --list\n"
    "       quillane-cli [OPTIONS] serve [--listen ADDRESS:PORT]\n"
    "                                        [--password-file FILE | --new-password]\n"
    "                                        [watch's options but --quality]\n"
    "       quillane-cli [OPTIONS] repair FILE... [-o NAME] [--mp4 [--keep-flv]]\n"
    "                                        [--segment-time SECONDS] [--segment-size SIZE]\n"
    "       quillane-cli [OPTIONS] categories\n"
    "       quillane-cli [OPTIONS] live GID [PAGE]\n"
    "       quillane-cli --help | --version\n";

// The figures this text quotes, such as 4 MiB, 512 levels of nesting and 10000 rows, are written
// into it and not read from the limits' constants, so they change together.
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
    "                    ends), as one continuous file however often the connection drops:\n"
    "                    when the stream is lost, the room is looked up again (a fresh address)\n"
    "                    and the same quality goes on; waits of 1, 2, 4, 8, 16, then 30 s\n"
    "                    between failed attempts. Stops when the room goes offline, after\n"
    "                    --duration, on Ctrl+C, SIGTERM or SIGHUP, or when attempts have\n"
    "                    failed for the retry time; FILE then ends after the last whole tag.\n"
    "                    A progress line on stderr, and a line per reconnection\n"
    "      --quality NAME  the stream of that quality (default: the first row)\n"
    "      --duration SECONDS  of the file's own time\n"
    "      --force         replace an existing FILE (otherwise \"NAME (2).flv\" is taken)\n"
    "      --retry-for SECONDS  give up when attempts have failed this long (default 300)\n"
    "      --no-retry      end at the stream's first end or failure\n"
    "      --segment-time SECONDS  a new file at the first key frame past this length\n"
    "      --segment-size SIZE     ... or past this size (K, M, G: powers of 1024)\n"
    "      --on-part-done COMMAND  run COMMAND with each finished file's path as its last\n"
    "                    argument (split as --player is, never through a shell), one at a time;\n"
    "                    a line on stderr says how it ended, with what it wrote on stderr\n"
    "                    (default: the settings file's \"onPartDone\")\n"
    "      --mp4           make each finished file into NAME.mp4 beside it (no re-encoding,\n"
    "                    the index in front), while the next part is recorded; the FLV is\n"
    "                    removed once the MP4 is written and checked (a line on stderr each)\n"
    "      --keep-flv      keep the FLV beside its MP4\n"
    "                    FILE may hold {room}, {quality}, {date} (YYYYMMDD), {time} (HHMMSS,\n"
    "                    local time at the file's start) and {part} (001, 002, ...); with\n"
    "                    segments and no {part}, -001, -002, ... go before the extension\n"
    "  watch [ROOM...]   watch the rooms (without ROOM, the saved watch list) and record each\n"
    "                    one when it goes live, as record does, until Ctrl+C, SIGTERM or\n"
    "                    SIGHUP (every recording is then finished; exit 0); a line on stderr\n"
    "                    for each change of a room, and on a terminal a status block\n"
    "      -o TEMPLATE     the files' names (default {room}/{room}-{date}-{time}.flv)\n"
    "      --quality NAME  the stream of that quality (default: the first row)\n"
    "      --interval SECONDS  how often each room is looked up (default 60, at least 10)\n"
    "      --segment-time, --segment-size, --retry-for, --no-retry, --on-part-done, --mp4,\n"
    "                    --keep-flv: as for record\n"
    "  watch --add ROOM [--quality NAME] | --remove ROOM | --list\n"
    "                    change or show the saved watch list, watch.json in the user's\n"
    "                    configuration folder ($XDG_CONFIG_HOME/quillane, else\n"
    "                    ~/.config/quillane); the window reads and writes the same list\n"
    "  serve             watch the saved watch list as watch does, and serve a page to add,\n"
    "                    stop and remove rooms, see them record and download their finished\n"
    "                    files, with a JSON API under it (/api/rooms, /api/events)\n"
    "      --listen ADDRESS:PORT  where the page is served (default 127.0.0.1:8765); any\n"
    "                    address but this machine's own needs a password\n"
    "      --password-file FILE  the page's password: the first line of FILE\n"
    "      --new-password  make a password, print it once and keep it for later runs in\n"
    "                    serve-password beside the watch list\n"
    "      -o, --interval, --segment-time, --segment-size, --retry-for, --no-retry,\n"
    "                    --on-part-done, --mp4, --keep-flv: as for watch\n"
    "  repair FILE...    write each FLV file again as a recording is written: times that run\n"
    "                    on, audio and video in step, repeated headers dropped, a key frame\n"
    "                    first, the length and key frames in its onMetaData; garbage and a\n"
    "                    tag cut off at the end are passed over. FILE itself is never changed:\n"
    "                    the mended file is NAME.repaired.flv beside it; a line on stderr says\n"
    "                    what was mended\n"
    "      -o NAME         the mended file's name (one FILE only)\n"
    "      --segment-time, --segment-size, --mp4, --keep-flv: as for record\n"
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
    "     recording ended when the room went offline, at the duration or on a stop (with\n"
    "     --no-retry also at the stream's end)\n"
    "  1  the site's answer is a message the window would show (stderr: \"信息：\" and the\n"
    "     text; with --json stdout holds {\"message\": TEXT})\n"
    "  2  usage error, or FILE cannot be written (what was written is kept); repair: a FILE\n"
    "     could not be read, nothing readable was in it, or its MP4 could not be made\n"
    "  3  the download failed (stderr: \"quillane-cli: download failed: REASON (ADDRESS)\");\n"
    "     a recording that gave up keeps what arrived in FILE\n"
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
  // At most 18 digits keep the value below 10^18, under int64_t's 2^63 - 1, so the loop cannot
  // overflow. An empty text, a sign or a blank is refused, so "-1" and "+1" both fail.
  if (text.empty() || text.size() > 18) return false;
  std::int64_t result = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
  }
  // The value is set only on success, so a refused text leaves the caller's variable as it was.
  value = result;
  return true;
}

CliCommand Refuse(CliCommand command, std::string error) {
  // Keeps whatever was parsed so far; only the action and the error change.
  command.action = CliAction::Usage;
  command.error = std::move(error);
  return command;
}

// A duration in seconds: digits with an optional fraction, above 0 and at most a day.
std::optional<std::chrono::milliseconds> ReadSeconds(const std::string& text) {
  // Twelve characters keep the whole part below 10^12, so whole * 1000 fits in long long.
  if (text.empty() || text.size() > 12) return std::nullopt;
  long long whole = 0;
  long long thousandths = 0;
  int fractionDigits = -1;  // -1: no point seen
  for (const char c : text) {
    // Only the first point starts the fraction; a second one reaches the digit test and refuses
    // the text.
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
  // Scales the fraction to thousandths. "1.5" has one fraction digit, so 5 is multiplied by 10
  // twice to 500, and 1 * 1000 + 500 = 1500 ms. With no point fractionDigits is -1, counted as 0,
  // and the 0 stays 0.
  for (int d = std::max(fractionDigits, 0); d < 3; ++d)
    thousandths *= 10;
  const long long ms = whole * 1000 + thousandths;
  // Zero, as in "0" or "0.000", is refused, as is anything over 86400000 ms, one day.
  if (ms <= 0 || ms > 24LL * 3600 * 1000) return std::nullopt;
  return std::chrono::milliseconds(ms);
}

// A size in bytes: digits with an optional K, M or G (powers of 1024), above 0 and at most
// 1024 G.
std::optional<std::uint64_t> ReadSize(const std::string& text) {
  // The last character picks the unit and is dropped only when it is K, M or G in either case; any
  // other character is left for the digit check.
  std::uint64_t unit = 1;
  std::string digits = text;
  if (!digits.empty()) {
    switch (digits.back()) {
      case 'K':
      case 'k':
        unit = 1024;
        break;
      case 'M':
      case 'm':
        unit = 1024 * 1024;
        break;
      case 'G':
      case 'g':
        unit = 1024 * 1024 * 1024;
        break;
      default:
        break;
    }
    if (unit > 1) digits.pop_back();
  }
  // Thirteen digits keep the value below 10^13, well within uint64_t before the range check.
  if (digits.empty() || digits.size() > 13) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  constexpr std::uint64_t kLargest = 1024ull * 1024 * 1024 * 1024;
  // Comparing against 2^40 divided by the unit keeps the product from overflowing. "500M" is 500
  // <= 2^20 and gives 524288000, while "1025G" is refused.
  if (value == 0 || value > kLargest / unit) return std::nullopt;
  return value * unit;
}

// Which options the command line named, beside what they set.
struct GivenOptions {
  bool quality = false;
  bool duration = false;
  bool retryFor = false;
  bool interval = false;
  // Counted per occurrence, so repeating --add, or mixing it with --remove or --list, shows up as
  // a conflict.
  int listChanges = 0;  // --add, --remove and --list
};

// The options that belong to some commands only.
std::string CheckCommandOptions(const CliCommand& command, const GivenOptions& given) {
  // The checks run in this order and the first that fails is returned, so a command line with
  // several faults gets the earliest one's message.
  const CliAction action = command.action;
  const bool room = action == CliAction::Room;
  const bool record = action == CliAction::Record;
  const bool serve = action == CliAction::Serve;
  // serve watches as watch does: the same options but a quality for the rooms named.
  const bool watch = action == CliAction::Watch || serve;
  const bool repair = action == CliAction::Repair;
  const bool listChange = command.watchList != WatchListChange::None;
  // serve counts as watch below but is refused --quality here.
  if (given.quality && (serve || (!room && !record && !watch)))
    return "--quality goes with room, record or watch";
  if (!serve && (command.listen || command.passwordFile || command.newPassword)) {
    return "--listen, --password-file and --new-password go with serve";
  }
  if (command.passwordFile && command.newPassword) {
    return "--password-file and --new-password exclude each other";
  }
  if ((command.urlOnly || command.play) && !room) return "--url and --play go with room";
  // --player needs --play, and --play needs room, so together these refuse --player anywhere but
  // room with --play.
  if (command.player && !command.play) return "--player goes with --play";
  if (command.urlOnly && command.play) return "--url and --play exclude each other";
  // --json is refused with --url, --play and every action that prints no JSON: record, watch,
  // serve and repair.
  if (command.json && (command.urlOnly || command.play || record || watch || repair)) {
    return "--json does not go with --url, --play, record, watch, serve or repair";
  }
  if (!record && (given.duration || command.force)) return "--duration and --force go with record";
  // The output, segment and mp4 options also cover repair (serve counts as watch), unlike the
  // retry options checked next.
  if (!record && !watch && !repair &&
      (!command.output.empty() || command.segmentTime || command.segmentSize || command.mp4)) {
    return "-o, --segment-time, --segment-size and --mp4 go with record, watch or repair";
  }
  if (!record && !watch && (command.noRetry || given.retryFor || command.onPartDone)) {
    return "--retry-for, --no-retry and --on-part-done go with record or watch";
  }
  if (command.keepFlv && !command.mp4) return "--keep-flv goes with --mp4";
  // repair's operand count is checked here, since ReadCommand accepts any number of files.
  if (repair && command.files.empty()) return "repair takes the FLV files to repair";
  if (repair && std::find(command.files.begin(), command.files.end(), "") != command.files.end()) {
    return "repair takes file names that are not empty";
  }
  if (repair && !command.output.empty() && command.files.size() > 1) {
    return "-o names one mended file: give one FILE with it";
  }
  if (!watch && given.interval) return "--interval goes with watch or serve";
  // serve is named on its own, since watch here includes it.
  if ((!watch || serve) && listChange) return "--add, --remove and --list go with watch";
  if (command.noRetry && given.retryFor) return "--retry-for and --no-retry exclude each other";
  // -o is the only source of record's file name.
  if (record && command.output.empty()) return "record needs -o FILE";
  // --add, --remove and --list only edit or print the saved list, so no room operand and no
  // recording option may come with them.
  if (listChange) {
    if (given.listChanges > 1) return "--add, --remove and --list exclude each other";
    if (!command.rooms.empty() || !command.output.empty() || given.interval || command.noRetry ||
        given.retryFor || command.segmentTime || command.segmentSize || command.onPartDone ||
        command.mp4) {
      return "--add, --remove and --list change the watch list and take no other option";
    }
    if (given.quality && command.watchList != WatchListChange::Add) {
      return "--quality goes with --add";
    }
    // A list entry without a room makes the whole file unreadable the next time.
    if (command.watchList != WatchListChange::List && command.listRoom.empty()) {
      return "--add and --remove take a room";
    }
  }
  // An empty room operand such as "" is refused for watch and serve alike.
  if (watch && std::find(command.rooms.begin(), command.rooms.end(), "") != command.rooms.end()) {
    return "watch takes rooms that are not empty";
  }
  return {};
}

// The command and its operands, once the options are out.
CliCommand ReadCommand(CliCommand command, const std::vector<std::string>& words) {
  // words[0] is the verb and the rest are its operands, in the order they stood among the options.
  if (words.empty()) return Refuse(command, "no command given");
  const std::string& verb = words[0];
  const std::vector<std::string> operands(words.begin() + 1, words.end());
  if (verb == "room" || verb == "record") {
    // room and record take at most one room; without one, command.room is left as it was.
    if (operands.size() > 1) return Refuse(command, verb + " takes one ROOM");
    command.action = verb == "room" ? CliAction::Room : CliAction::Record;
    if (!operands.empty()) command.room = operands[0];
    return command;
  }
  if (verb == "watch") {
    command.action = CliAction::Watch;
    // watch takes any number of rooms, none included; empty ones are refused later in
    // CheckCommandOptions.
    command.rooms = operands;
    return command;
  }
  if (verb == "serve") {
    if (!operands.empty()) {
      return Refuse(command, "serve takes no room: it watches the saved list (watch --add ROOM)");
    }
    command.action = CliAction::Serve;
    return command;
  }
  if (verb == "repair") {
    command.action = CliAction::Repair;
    // The files are checked later in CheckCommandOptions: at least one, and none empty.
    command.files = operands;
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
    // PAGE "0" passes ReadCount and is refused by the bound; without PAGE, command.page is left as
    // it was.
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
  // Collected in order and handed to ParseStartOptions after the loop, so --site and --ca-file may
  // stand anywhere among the other options.
  std::vector<std::string> startArgs;  // --site and --ca-file with their values, in order
  std::vector<std::string> words;      // the command and its operands
  bool help = false;
  bool version = false;
  bool optionsEnded = false;
  bool durationGiven = false;
  // Raw values, parsed only after ReadCommand, so a bad command is reported before a bad value.
  std::optional<std::string> durationText;
  std::optional<std::string> retryForText;
  std::optional<std::string> segmentTimeText;
  std::optional<std::string> segmentSizeText;
  std::optional<std::string> intervalText;
  GivenOptions given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool missing = false;
    // Anything not starting with "--", except "-o", is a word, so a single-dash word such as "-v"
    // reaches ReadCommand as a verb or operand; after "--" every argument is a word.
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
    } else if (arg == "--mp4") {
      command.mp4 = true;
    } else if (arg == "--keep-flv") {
      command.keepFlv = true;
    } else if (arg == "--no-retry") {
      command.noRetry = true;
    } else if (arg == "--new-password") {
      command.newPassword = true;
    } else if (arg == "--list") {
      // --list takes no value; a later --add or --remove replaces it, but each still counts toward
      // listChanges.
      command.watchList = WatchListChange::List;
      ++given.listChanges;
    } else if (TakeStartOption(args, i, startArgs)) {
      // ParseStartOptions reads them below
    } else if (auto quality = TakeOptionValue(args, i, "--quality", missing)) {
      command.quality = std::move(*quality);
    } else if (auto player = TakeOptionValue(args, i, "--player", missing)) {
      command.player = std::move(*player);
    } else if (auto hook = TakeOptionValue(args, i, "--on-part-done", missing)) {
      command.onPartDone = std::move(*hook);
    } else if (auto duration = TakeOptionValue(args, i, "--duration", missing)) {
      durationGiven = true;
      durationText = std::move(*duration);
    } else if (auto retryFor = TakeOptionValue(args, i, "--retry-for", missing)) {
      retryForText = std::move(*retryFor);
    } else if (auto segmentTime = TakeOptionValue(args, i, "--segment-time", missing)) {
      segmentTimeText = std::move(*segmentTime);
    } else if (auto segmentSize = TakeOptionValue(args, i, "--segment-size", missing)) {
      segmentSizeText = std::move(*segmentSize);
    } else if (auto interval = TakeOptionValue(args, i, "--interval", missing)) {
      intervalText = std::move(*interval);
    } else if (auto listen = TakeOptionValue(args, i, "--listen", missing)) {
      command.listen = std::move(*listen);
    } else if (auto passwordFile = TakeOptionValue(args, i, "--password-file", missing)) {
      command.passwordFile = std::move(*passwordFile);
    } else if (auto added = TakeOptionValue(args, i, "--add", missing)) {
      command.watchList = WatchListChange::Add;
      // A later --add or --remove overwrites watchList and listRoom, but listChanges still rises,
      // so CheckCommandOptions refuses the pair.
      command.listRoom = std::move(*added);
      ++given.listChanges;
    } else if (auto removed = TakeOptionValue(args, i, "--remove", missing)) {
      command.watchList = WatchListChange::Remove;
      command.listRoom = std::move(*removed);
      ++given.listChanges;
    } else if (auto output = TakeOptionValue(args, i, "-o", missing)) {
      command.output = std::move(*output);
      // An empty file name that TakeOptionValue did not report as missing is refused at once.
      if (command.output.empty() && !missing) return Refuse(command, "-o needs a file name");
    } else if (auto longOutput = TakeOptionValue(args, i, "--output", missing)) {
      command.output = std::move(*longOutput);
      if (command.output.empty() && !missing) return Refuse(command, "-o needs a file name");
    } else {
      return Refuse(command, "unknown option " + arg);
    }
    // Checked after the whole chain, so any valued option that lacks its value ends the parse with
    // that option's name.
    if (missing) return Refuse(command, arg + " needs a value");
  }
  // --help and --version are honoured only once the loop ended without error and before every
  // other check, so "--help badcommand" shows the help; --help wins over --version.
  if (help) {
    command.action = CliAction::Help;
    return command;
  }
  if (version) {
    command.action = CliAction::Version;
    return command;
  }
  command.start = ParseStartOptions(startArgs);
  // A bad --site or --ca-file is refused before the command's words are looked at.
  if (!command.start.error.empty()) return Refuse(command, command.start.error);
  // ReadCommand refuses by setting Usage, which stops the parse before any value is read.
  command = ReadCommand(command, words);
  if (command.action == CliAction::Usage) return command;
  if (durationText) {
    // Each value is parsed only when its option was given, and the first bad one ends the parse,
    // in the order duration, segment time, segment size, interval, listen, retry-for.
    command.duration = ReadSeconds(*durationText);
    if (!command.duration) {
      return Refuse(command, "--duration takes seconds above 0, got \"" + *durationText + "\"");
    }
  }
  if (segmentTimeText) {
    command.segmentTime = ReadSeconds(*segmentTimeText);
    if (!command.segmentTime) {
      return Refuse(command,
                    "--segment-time takes seconds above 0, got \"" + *segmentTimeText + "\"");
    }
  }
  if (segmentSizeText) {
    command.segmentSize = ReadSize(*segmentSizeText);
    if (!command.segmentSize) {
      return Refuse(command, "--segment-size takes a size above 0 such as 500M, got \"" +
                                 *segmentSizeText + "\"");
    }
  }
  if (intervalText) {
    command.interval = ReadSeconds(*intervalText);
    // The 10-second floor applies to the interval only; --duration and --segment-time accept down
    // to 1 ms.
    if (!command.interval || *command.interval < std::chrono::seconds(10)) {
      return Refuse(command,
                    "--interval takes seconds, at least 10, got \"" + *intervalText + "\"");
    }
  }
  // ParseListenAddress only decides whether the text is valid here; command.listen keeps the raw
  // text.
  if (command.listen && !ParseListenAddress(*command.listen)) {
    return Refuse(command,
                  "--listen takes ADDRESS:PORT such as 127.0.0.1:8765 or [::1]:8765, got \"" +
                      *command.listen + "\"");
  }
  if (retryForText) {
    command.retryFor = ReadSeconds(*retryForText);
    if (!command.retryFor) {
      return Refuse(command, "--retry-for takes seconds above 0, got \"" + *retryForText + "\"");
    }
  }
  // given is filled only now, after every value parsed, and passed beside the command so that
  // CheckCommandOptions can tell a named option from one left unset.
  given.quality = command.quality.has_value();
  given.duration = durationGiven;
  given.retryFor = retryForText.has_value();
  given.interval = intervalText.has_value();
  if (const std::string error = CheckCommandOptions(command, given); !error.empty()) {
    return Refuse(command, error);
  }
  return command;
}

}  // namespace quillane
