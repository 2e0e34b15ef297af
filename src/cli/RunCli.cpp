/*
 * Turns the console's arguments into one action and runs it, returning the exit status.
 * ParseCliCommand picks the action. Room, category and live lookups first build their connection
 * settings: the command line over the settings file, with limits from the context. They then call
 * the loader, let ReportProblem turn a failed or unreadable answer into a status, and otherwise
 * print the rows as tab-separated lines or as one JSON object. Record, watch and serve build
 * service settings, including the words of the per-part hook, before handing off; watch-list edits
 * and repair skip settings.
 */
#include "cli/RunCli.h"

#include <array>

#include "QuillaneVersion.h"
#include "app/ListLayout.h"
#include "app/Messages.h"
#include "app/Player.h"
#include "app/SettingsFile.h"
#include "app/StartOptions.h"
#include "cli/CliCommand.h"
#include "cli/ConsoleReport.h"
#include "cli/ConsoleText.h"
#include "cli/PlayerProcess.h"
#include "cli/RecordCommand.h"
#include "cli/RepairCommand.h"
#include "cli/ServeCommand.h"
#include "cli/WatchCommand.h"
#include "directory/CategoryLoader.h"
#include "directory/LiveListPager.h"
#include "platform/ProgramSearch.h"
#include "room/QualityChoice.h"
#include "room/RoomStreamResolver.h"
#include "service/PartHook.h"
#include "text/CodePage.h"
#include "text/CommandWords.h"
#include "text/JsonString.h"

namespace quillane {
namespace {

// One line per row: the cells in the layout's order, separated by tabs.
template <typename Row, std::size_t N>
void WriteLines(const std::vector<Row>& rows, const std::array<Column<Row>, N>& columns,
                std::ostream& out) {
  // Each cell goes through ConsoleCell, with a tab only between cells, so three columns give
  // "a\tb\tc\n" with no trailing tab; no rows write nothing at all.
  for (const Row& row : rows) {
    for (std::size_t column = 0; column < N; ++column) {
      if (column > 0) out << '\t';
      out << ConsoleCell(CellText(row, columns[column]));
    }
    out << '\n';
  }
}

// An array of one object per row, with the layout's field name for each column.
template <typename Row, std::size_t N>
void WriteJsonArray(const std::vector<Row>& rows, const std::array<Column<Row>, N>& columns,
                    std::ostream& out) {
  // No rows give "[]"; two rows give [{...}, {...}], each object holding every column in the
  // layout's order.
  out << '[';
  for (std::size_t i = 0; i < rows.size(); ++i) {
    out << (i > 0 ? ", {" : "{");
    for (std::size_t column = 0; column < N; ++column) {
      if (column > 0) out << ", ";
      // Cell text is converted from code page 936 before quoting, so the JSON holds UTF-8 while
      // the plain lines keep the console form.
      out << JsonString(columns[column].jsonName) << ": "
          << JsonString(GbkToUtf8(CellText(rows[i], columns[column])));
    }
    out << '}';
  }
  out << ']';
}

// --play: the named player, else the first default one on the path; exit 0 only when it ran
// and ended with 0.
int Play(const CliCommand& command, const CliContext& context, const Text& address,
         std::ostream& err) {
  // Any other address is refused before a player is looked for, so a bad address never starts a
  // program.
  if (!IsPlayableAddress(address)) {
    ConsoleLine(err) << "only an http or https address goes to a player, not \""
                     << ConsoleCell(address) << "\"\n";
    return kExitPlayer;
  }
  std::vector<std::string> words;
  // --player wins over the search; a value that cannot be split, or splits into no words, is
  // refused rather than searched past.
  if (command.player) {
    const auto split = SplitCommandWords(*command.player);
    if (!split || split->empty()) {
      ConsoleLine(err) << "--player \"" << *command.player << "\" is no command\n";
      return kExitPlayer;
    }
    words = *split;
  } else if (const auto found = FindDefaultPlayer(context.path)) {
    words = {*found};
  } else {
    std::string names;
    // Joins the default names with ", " for the message, e.g. two names give "a, b".
    for (const std::string_view name : platform::DefaultPlayerNames())
      names += (names.empty() ? "" : ", ") + std::string(name);
    ConsoleLine(err) << "no player found (" << names << "); name one with --player\n";
    return kExitPlayer;
  }
  // The address goes to the player in UTF-8, converted back from the code page-936 form used for
  // lookups.
  const PlayerRun run = RunPlayer(words, GbkToUtf8(address), context.path);
  // Success needs both a start and a zero status; otherwise run.how explains, prefixed with "did
  // not run: " only when the player never started.
  if (run.started && run.exitStatus == 0) return kExitDone;
  ConsoleLine(err) << "the player " << (run.started ? "" : "did not run: ") << run.how << '\n';
  return kExitPlayer;
}

// Resolves one room and prints its streams, or hands a single chosen stream to --url or --play.
int RunRoom(const CliCommand& command, const ConnectionSettings& settings,
            const CliContext& context, std::ostream& out, std::ostream& err) {
  // The room goes out in code page 936, as the window's edit box would give it.
  const Text room = Utf8ToGbk(command.room);
  const RoomResult result = ResolveRoom(settings, room);
  const ConsoleOutcome outcome{result.address, result.failure, Unreadable(result),
                               MessageOf(result)};
  // A status from ReportProblem ends the command with it; nullopt means there are rows to print.
  if (const auto problem = ReportProblem(outcome, command.json, out, err)) return *problem;

  std::vector<StreamRow> rows = result.rows;
  // Any of these three options needs a single row; when ChooseQuality with Refuse yields none, the
  // reason goes to err and the exit is kExitNoSuchQuality.
  if (command.quality || command.urlOnly || command.play) {
    const std::optional<StreamRow> chosen =
        ChooseQuality(rows, command.quality, MissingQuality::Refuse).row;
    if (!chosen) {
      ConsoleLine(err) << NoSuchQualityReason(rows, command.quality) << '\n';
      return kExitNoSuchQuality;
    }
    // --url is checked before --play, so given both, only the address is printed and no player
    // runs.
    if (command.urlOnly) {
      out << ConsoleCell(chosen->address) << '\n';
      return kExitDone;
    }
    if (command.play) return Play(command, context, chosen->address, err);
    // With --quality alone, the listing below narrows to the chosen row.
    rows = {*chosen};
  }
  if (command.json) {
    out << "{\"room\": " << JsonString(GbkToUtf8(room)) << ", \"streams\": ";
    WriteJsonArray(rows, kSourceColumns, out);
    out << "}\n";
  } else {
    WriteLines(rows, kSourceColumns, out);
  }
  // The capped note goes to err after the rows, so out holds only rows or the JSON object.
  ReportCapped(result.capped, "qualities", err);
  return kExitDone;
}

// Lists the site's categories in the same way RunRoom lists streams, with the same problem
// handling.
int RunCategories(const CliCommand& command, const ConnectionSettings& settings, std::ostream& out,
                  std::ostream& err) {
  const CategoryResult result = LoadCategories(settings);
  const ConsoleOutcome outcome{result.address, result.failure, Unreadable(result),
                               MessageOf(result)};
  if (const auto problem = ReportProblem(outcome, command.json, out, err)) return *problem;
  if (command.json) {
    out << "{\"categories\": ";
    WriteJsonArray(result.categories, kCategoryColumns, out);
    out << "}\n";
  } else {
    WriteLines(result.categories, kCategoryColumns, out);
  }
  ReportCapped(result.capped, "categories", err);
  return kExitDone;
}

// One page of a category's live rooms, as the window shows it after a fetch.
int RunLive(const CliCommand& command, const ConnectionSettings& settings, std::ostream& out,
            std::ostream& err) {
  const LiveListResult result = LoadLiveListPage(settings, command.categoryId, command.page);
  // A live-list result has no message to report, so only a failure or an unreadable answer can
  // stop here.
  const ConsoleOutcome outcome{result.address, result.failure, Unreadable(result), std::nullopt};
  if (const auto problem = ReportProblem(outcome, command.json, out, err)) return *problem;
  if (command.json) {
    out << "{\"page\": " << result.currentPage << ", \"totalPages\": " << result.totalPages
        << ", \"rooms\": ";
    WriteJsonArray(result.rooms, kStreamerColumns, out);
    out << "}\n";
  } else {
    // The text form leads with a line such as "page 2/7" before the rooms.
    out << "page " << result.currentPage << '/' << result.totalPages << '\n';
    WriteLines(result.rooms, kStreamerColumns, out);
  }
  ReportCapped(result.capped, "rooms", err);
  return kExitDone;
}

// The settings a lookup runs under: the command line's over the settings file's (a file that is
// ignored says why on err), with the context's limits.
ConnectionSettings LookupSettings(const CliCommand& command, const CliContext& context,
                                  const SiteSettings& file) {
  ConnectionSettings settings = SettingsOf(command.start, file);
  // The context's limits replace whatever SettingsOf produced, whatever the file or the command
  // line said.
  settings.limits = context.limits;
  return settings;
}

SiteSettings ReadSettings(const CliContext& context, std::ostream& err) {
  SettingsFileRead file;
  // Without a settings file in the context, the default read is kept: no problem is printed and
  // default settings are returned.
  if (context.settingsFile) file = ReadSettingsFile(*context.settingsFile);
  if (!file.problem.empty()) ConsoleLine(err) << "settings ignored: " << file.problem << '\n';
  return file.settings;
}

ConnectionSettings LookupSettings(const CliCommand& command, const CliContext& context,
                                  std::ostream& err) {
  // Reads the settings file anew on each call; use the other overload when the file's contents are
  // needed twice.
  return LookupSettings(command, context, ReadSettings(context, err));
}

// The settings recordings run under: the lookups', and the program run on each finished part
// (--on-part-done over the settings file's); nullopt when that is no command (said on err).
std::optional<ServiceSettings> RecordingSettings(const CliCommand& command,
                                                 const CliContext& context, std::ostream& err) {
  // The file is read once and used both for the lookups and for the hook, so an "ignored" note
  // appears once.
  const SiteSettings file = ReadSettings(context, err);
  ServiceSettings settings{LookupSettings(command, context, file), {}, context.path};
  // The command line's hook wins over the file's; neither given leaves onPartDone empty.
  const std::optional<std::string> hook = command.onPartDone ? command.onPartDone : file.onPartDone;
  if (hook) {
    std::optional<std::vector<std::string>> words = PartHook::Words(*hook);
    if (!words) {
      Refuse(err, "--on-part-done \"" + *hook + "\" is no command");
      // The nullopt makes RunCli return kExitUsage without starting any recording.
      return std::nullopt;
    }
    settings.onPartDone = std::move(*words);
  }
  return settings;
}

}  // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // An empty CliContext: no settings file, no limits beyond the defaults, no stop hook.
  return RunCli(args, CliContext{}, out, err);
}

int RunCli(const std::vector<std::string>& args, const CliContext& context, std::ostream& out,
           std::ostream& err) {
  const CliCommand command = ParseCliCommand(args);
  switch (command.action) {
    case CliAction::Usage:
      ConsoleLine(err) << command.error << '\n' << kCliUsage;
      return kExitUsage;
    case CliAction::Help:
      out << kCliHelp;
      return kExitDone;
    case CliAction::Version:
      out << "quillane-cli " << QUILLANE_VERSION << '\n';
      return kExitDone;
    case CliAction::Room:
      return RunRoom(command, LookupSettings(command, context, err), context, out, err);
    case CliAction::Record:
    case CliAction::Watch:
    case CliAction::Serve: {
      // watch --add, --remove or --list only edit or print the saved list; settings are never read
      // and no service starts.
      if (command.action == CliAction::Watch && command.watchList != WatchListChange::None) {
        return ChangeWatchList(command, out, err);
      }
      const std::optional<ServiceSettings> settings = RecordingSettings(command, context, err);
      if (!settings) return kExitUsage;
      if (command.action == CliAction::Record) return RunRecord(command, *settings, context, err);
      if (command.action == CliAction::Serve) return RunServe(command, *settings, context, err);
      return RunWatch(command, *settings, context, err);
    }
    case CliAction::Repair:
      return RunRepair(command, out, err);
    case CliAction::Categories:
      return RunCategories(command, LookupSettings(command, context, err), out, err);
    case CliAction::Live:
      return RunLive(command, LookupSettings(command, context, err), out, err);
  }
  // Reached only if the action holds a value outside the enumerators.
  return kExitUsage;  // every action is handled above
}

}  // namespace quillane
