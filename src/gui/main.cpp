// The window program: quillane [--site ORIGIN] [--ca-file PEM]

#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Events.h"
#include "app/ProgramState.h"
#include "app/StartOptions.h"
#include "gui/MainWindow.h"
#include "http/TlsTrust.h"

namespace {

constexpr const char* kUsage = "usage: quillane [--site ORIGIN] [--ca-file PEM]\n";

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);  // takes Qt's own options out of argv

  std::vector<std::string> args(argv + 1, argv + argc);
  const quillane::StartOptions options = quillane::ParseStartOptions(args);
  if (!options.error.empty() || !options.arguments.empty()) {
    if (!options.error.empty()) std::fprintf(stderr, "quillane: %s\n", options.error.c_str());
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (!options.caFile.empty()) quillane::SetTrustedCaFile(options.caFile);

  // Created empty now, released when the window has closed; nothing is saved.
  quillane::ProgramState state;
  state.siteOrigin = options.siteOrigin;
  quillane::MainWindow window;
  window.SetEventHandler([&state, &window](quillane::WindowEvent event) {
    quillane::HandleWindowEvent(state, window, event);
  });
  window.show();
  return application.exec();
}
