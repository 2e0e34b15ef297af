/*
 * Splits the window program's arguments into Qt's options and its own, and decides how the program
 * starts before any Qt object exists. Qt's options are recognized from fixed lists and copied in
 * order into qtArguments; everything else goes through TakeStartOption and then ParseStartOptions.
 * After the usage checks a display is looked for, and only for a run is the settings file under
 * the user's configuration folder read and merged with the options. ExitStatusOf gives the status
 * of each start, and WindowHelp builds the help text.
 */
#include "gui/WindowCommandLine.h"

#include <array>
#include <string_view>

#include "app/SettingsFile.h"
#include "app/SiteOrigin.h"
#include "platform/Display.h"
#include "platform/Utf8Path.h"
#include "text/CodePage.h"
#include "text/CommandWords.h"

namespace quillane {

const char* const kWindowUsage =
    "usage: quillane [--site ORIGIN] [--ca-file PEM] [QT-OPTION]...\n"
    "       quillane --help | --version\n";

const char* const kNoDisplayAdvice =
    "quillane: no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are unset); run it on a "
    "virtual display with \"xvfb-run -a quillane\", or without a screen with "
    "\"QT_QPA_PLATFORM=offscreen quillane\"\n";

namespace {

// Qt's own options that this program hands on, as QGuiApplication, QApplication and the X11
// platform read them. Those with a value take the next argument; -style and -stylesheet also
// come as -style=NAME.
constexpr std::array<std::string_view, 15> kQtOptionsWithValue = {
    "-platform",        "-platformpluginpath",
    "-platformtheme",   "-plugin",
    "-qwindowgeometry", "-qwindowicon",
    "-qwindowtitle",    "-geometry",
    "-title",           "-icon",
    "-display",         "-name",
    "-style",           "-stylesheet",
    "-session",
};
constexpr std::array<std::string_view, 5> kQtFlags = {"-reverse", "-widgetcount", "-nograb",
                                                      "-dograb", "-testability"};
// These come as one argument, the value after the equals sign.
constexpr std::array<std::string_view, 3> kQtOptionsWithEquals = {
    "-style=", "-stylesheet=", "-qmljsdebugger="};

template <std::size_t N>
bool IsOneOf(std::string_view arg, const std::array<std::string_view, N>& names) {
  for (std::string_view name : names)
    if (arg == name) return true;
  return false;
}

// Only the form with a value counts: "-style=" alone, with nothing after the sign, is not taken as
// Qt's.
bool IsQtOptionWithEquals(std::string_view arg) {
  for (std::string_view prefix : kQtOptionsWithEquals)
    if (arg.size() > prefix.size() && arg.starts_with(prefix)) return true;
  return false;
}

// An empty value counts as unset, so DISPLAY set to nothing is no display.
bool IsSet(const platform::EnvironmentLookup& environment, const char* name) {
  const char* value = environment(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

WindowCommandLine ReadWindowCommandLine(const std::vector<std::string>& args,
                                        const platform::EnvironmentLookup& environment) {
  WindowCommandLine line;
  std::vector<std::string> own;  // this program's options, for ParseStartOptions
  bool displayNamed = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (IsOneOf(arg, kQtOptionsWithValue)) {
      // A value option at the end lacks its value; only the first such error is kept, and reading
      // goes on, so a later --help or --version still wins.
      if (i + 1 >= args.size()) {
        if (line.error.empty()) line.error = arg + " needs a value";
        continue;
      }
      // Naming a platform or a display among Qt's options counts as having a display, whatever the
      // environment holds.
      displayNamed = displayNamed || arg == "-platform" || arg == "-display";
      line.qtArguments.push_back(arg);
      line.qtArguments.push_back(args[++i]);
    } else if (IsOneOf(arg, kQtFlags) || IsQtOptionWithEquals(arg)) {
      line.qtArguments.push_back(arg);
    } else if (arg == "--help" || arg == "--version") {
      // The first of the two is answered, whatever else the line holds.
      line.start = arg == "--help" ? WindowStart::Help : WindowStart::Version;
      return line;
    } else if (!TakeStartOption(args, i, own)) {
      own.push_back(arg);
    }
  }
  // An error among Qt's options is reported before the program's own options are parsed.
  if (!line.error.empty()) {
    line.start = WindowStart::UsageError;
    return line;
  }
  line.options = ParseStartOptions(own);
  // Leftover arguments are an error of their own, the first one named: a leftover "-x" gives
  // unknown option "-x", a leftover "123" gives unexpected argument "123".
  if (line.options.error.empty() && !line.options.arguments.empty()) {
    const std::string& first = line.options.arguments.front();
    line.options.error =
        (first.starts_with("-") ? "unknown option \"" : "unexpected argument \"") + first + "\"";
  }
  if (!line.options.error.empty()) {
    line.start = WindowStart::UsageError;
    line.error = line.options.error;
    return line;
  }
  // Checked only where the platform takes its display from the environment, and only after the
  // usage checks, so help and usage errors need no display.
  if (platform::DisplayComesFromEnvironment() && !displayNamed && !IsSet(environment, "DISPLAY") &&
      !IsSet(environment, "WAYLAND_DISPLAY") && !IsSet(environment, "QT_QPA_PLATFORM")) {
    line.start = WindowStart::NoDisplay;
    return line;
  }
  SettingsFileRead file;
  // Without a configuration folder no file is read and settingsFile stays nullopt; file stays
  // default-constructed, so MP4 after recording is off.
  if (const auto folder = platform::UserConfigFolder(environment)) {
    line.settingsFile = *folder / kSettingsFileName;
    file = ReadSettingsFile(platform::PathToUtf8(*line.settingsFile));
  }
  line.mp4AfterRecording = file.settings.mp4AfterRecording.value_or(false);
  line.settings = SettingsOf(line.options, file.settings);
  if (file.settings.onPartDone) {
    // A command that SplitCommandWords cannot split leaves onPartDone empty.
    line.onPartDone =
        SplitCommandWords(*file.settings.onPartDone).value_or(std::vector<std::string>());
  }
  // A problem with the file is handed on to be shown; the run goes ahead.
  line.settingsProblem = std::move(file.problem);
  return line;
}

int ExitStatusOf(WindowStart start) {
  switch (start) {
    case WindowStart::Help:
    case WindowStart::Version:
    case WindowStart::Run:
      return 0;
    case WindowStart::NoDisplay:
      return 1;
    case WindowStart::UsageError:
      return 2;
  }
  // Reached only for a value outside the enumerators, which is treated as a usage error.
  return 2;
}

// The default origin is a code page 936 text, converted to UTF-8 for the help.
std::string WindowHelp() {
  return std::string(kWindowUsage) +
         "\n"
         "Opens the Quillane window: type a room number and press the button beside it to list\n"
         "the room's stream addresses, one row per quality; a double-click copies an address.\n"
         "\n"
         "  --site ORIGIN   the site's HTTPS origin (default: the settings file's, else " +
         GbkToUtf8(DefaultSiteOrigin()) +
         ")\n"
         "  --ca-file PEM   trust the certificates in PEM for the site (default: the settings\n"
         "                  file's, else the system's)\n"
         "  --help          show this help and exit\n"
         "  --version       show the version and exit\n"
         "\n"
         "The settings file, $XDG_CONFIG_HOME/quillane/settings.json (without XDG_CONFIG_HOME:\n"
         "~/.config/quillane/settings.json), may name the site and its CA file:\n"
         "  {\"origin\": \"https://live.example.com\", \"caFile\": \"/path/to/ca.pem\"}\n"
         "A file that cannot be used is reported on the status line and left as it is.\n"
         "\n"
         "Qt's own options, such as -platform NAME, -style NAME and -reverse, are handed to Qt.\n"
         "Without a display, run it on a virtual one with \"xvfb-run -a quillane\".\n"
         "The console front end is quillane-cli; see quillane(1) and quillane-cli(1).\n";
}

}  // namespace quillane
