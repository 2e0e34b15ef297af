// The window program: quillane [--site ORIGIN] [--ca-file PEM] [QT-OPTION]...
// The site and the CA file may also come from the settings file (app/SettingsFile.h).
// Its own options are read before Qt starts (WindowCommandLine), so --help, --version and a
// usage error need no display.

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "QuillaneVersion.h"
#include "gui/MainWindow.h"
#include "gui/ProgramIdentity.h"
#include "gui/WindowCommandLine.h"
#include "gui/WindowSession.h"
#include "platform/Environment.h"

int main(int argc, char* argv[]) {
  const std::vector<std::string> args = quillane::platform::ProgramArguments(argc, argv);
  quillane::WindowCommandLine line = quillane::ReadWindowCommandLine(
      args, [](const char* name) -> const char* { return std::getenv(name); });
  switch (line.start) {
    case quillane::WindowStart::Help:
      std::fputs(quillane::WindowHelp().c_str(), stdout);
      break;
    case quillane::WindowStart::Version:
      std::printf("quillane %s\n", QUILLANE_VERSION);
      break;
    case quillane::WindowStart::UsageError:
      std::fprintf(stderr, "quillane: %s\n%s", line.error.c_str(), quillane::kWindowUsage);
      break;
    case quillane::WindowStart::NoDisplay:
      std::fputs(quillane::kNoDisplayAdvice, stderr);
      break;
    case quillane::WindowStart::Run:
      break;
  }
  if (line.start != quillane::WindowStart::Run) return quillane::ExitStatusOf(line.start);
  if (!line.settingsProblem.empty())
    std::fprintf(stderr, "quillane: settings ignored: %s\n", line.settingsProblem.c_str());

  // Qt sees the program name and its own options; they live as long as the application.
  std::vector<char*> qtArgv{argv[0]};
  for (std::string& arg : line.qtArguments)
    qtArgv.push_back(arg.data());
  int qtArgc = static_cast<int>(qtArgv.size());
  qtArgv.push_back(nullptr);
  QApplication application(qtArgc, qtArgv.data());
  quillane::SetProgramIdentity(QUILLANE_VERSION);

  // The state is created empty now and released when the window has closed; nothing is saved.
  quillane::MainWindow window;
  quillane::WindowSession session(window, line.settings, &std::chrono::steady_clock::now,
                                  line.onPartDone);
  session.UseSettings(line.settingsFile, line.mp4AfterRecording);
  if (!line.settingsProblem.empty()) session.ShowSettingsProblem(line.settingsProblem);
  window.show();
  return application.exec();
}
