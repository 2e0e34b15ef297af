// The window program: quillane [--site ORIGIN] [--ca-file PEM]

#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/StartOptions.h"
#include "gui/MainWindow.h"
#include "gui/WindowSession.h"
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

  // The state is created empty now and released when the window has closed; nothing is saved.
  quillane::MainWindow window;
  const quillane::WindowSession session(window, options.siteOrigin);
  window.show();
  return application.exec();
}
