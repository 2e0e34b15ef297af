#pragma once

// The window program's command line, read before Qt's application object exists, so that the
// help, the version and a usage error need no display, and a missing display is reported in
// one line instead of Qt's abort:
//   quillane [--site ORIGIN] [--ca-file PEM] [QT-OPTION]...
//   quillane --help | --version
// Qt's own options (-platform NAME, -style NAME, -reverse, ...) are set apart for Qt.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/StartOptions.h"
#include "http/ConnectionSettings.h"
#include "platform/ConfigFolder.h"

namespace quillane {

enum class WindowStart {
  Run,         // open the window
  Help,        // the help on stdout, exit status 0
  Version,     // the version on stdout, exit status 0
  UsageError,  // the reason and the usage on stderr, exit status 2
  NoDisplay,   // one line on stderr saying how to run it without a display, exit status 1
};

struct WindowCommandLine {
  WindowStart start = WindowStart::Run;
  StartOptions options;                  // Run: the site and the CA file given
  std::vector<std::string> qtArguments;  // Qt's own options in order, each with its value
  std::string error;                     // UsageError: what was wrong
  // Run: the options over the settings file; why the settings file was ignored, if it was.
  ConnectionSettings settings;
  // The program run on each finished recording part: the settings file's, split into its words.
  std::vector<std::string> onPartDone;
  std::string settingsProblem;
  // Where the window keeps its choices (nullopt: no configuration folder), and the choice of MP4
  // after recording it holds.
  std::optional<std::filesystem::path> settingsFile;
  bool mp4AfterRecording = false;
};

// Reads the arguments after the program name. --help and --version are answered first, then
// the options are checked, and only then is a display looked for: DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM in the environment, or -platform or -display among Qt's options. To run, the
// settings file of the user's configuration folder (from the environment) is read.
WindowCommandLine ReadWindowCommandLine(const std::vector<std::string>& args,
                                        const platform::EnvironmentLookup& environment);

// The exit status that belongs to a start that does not open the window.
int ExitStatusOf(WindowStart start);

extern const char* const kWindowUsage;      // the usage lines, for a usage error
std::string WindowHelp();                   // the usage lines and what each option does
extern const char* const kNoDisplayAdvice;  // one line, with its line feed

}  // namespace quillane
