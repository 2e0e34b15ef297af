// GoogleTest with a QApplication for the window tests. Without a display they run on Qt's
// offscreen platform unless QT_QPA_PLATFORM names another one. The user's configuration and
// videos folders are folders of the test program's own, so that the window's saved watch list
// and its recordings are never the user's.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QByteArray>
#include <filesystem>
#include <fstream>

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("quillane_gui_tests_" + std::to_string(getpid()));
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home / "config");
  std::ofstream(home / "config" / "user-dirs.dirs")
      << "XDG_VIDEOS_DIR=\"" << (home / "videos").string() << "\"\n";
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / "config").string()));
  QApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  const int status = RUN_ALL_TESTS();
  std::filesystem::remove_all(home);
  return status;
}
