// The window program's command line, read without Qt's application object: what it answers
// before the window opens, what it hands to Qt, and when it finds no display.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/SiteOrigin.h"
#include "gui/WindowCommandLine.h"

namespace quillane {
namespace {

using Args = std::vector<std::string>;
using Environment = std::map<std::string, std::string>;

// Wraps a map as the environment lookup ReadWindowCommandLine takes: null for an absent name,
// otherwise the stored string. The lambda holds the map by reference, so each map must outlive the
// reads that use it, as every one here does.
platform::EnvironmentLookup Lookup(const Environment& environment) {
  return [&environment](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  };
}

// Naming an X display is enough for a Run result. kNone names none, so a read that reaches the
// display check ends in NoDisplay.
const Environment kX11 = {{"DISPLAY", ":0"}};
const Environment kNone = {};

class WindowCommandLineTest : public ::testing::Test {
 protected:
  // Writes a certificate's first line to the file. That line and the file's existence are all that
  // --ca-file is given to accept in these tests.
  void SetUp() override { std::ofstream(pem_) << "-----BEGIN CERTIFICATE-----\n"; }
  void TearDown() override { std::remove(pem_.c_str()); }

  // The process's own: the suite also runs under another locale at the same time, whose
  // TearDown would remove a shared one under this run.
  const std::string pem_ =
      testing::TempDir() + "window_command_line_test_" + std::to_string(getpid()) + ".pem";
};

// Help and Version are answered under kNone, before any display check. Whichever of the two comes
// first wins, even after an option that alone is refused: {"--bogus", "--version"} gives Version.
TEST_F(WindowCommandLineTest, HelpAndVersionAreAnsweredWithoutADisplay) {
  struct Case {
    Args args;
    WindowStart start;
  };
  const Case cases[] = {
      {{"--help"}, WindowStart::Help},
      {{"--version"}, WindowStart::Version},
      {{"--version", "--help"}, WindowStart::Version},
      {{"--help", "--version"}, WindowStart::Help},
      {{"--site", "http://plain.example", "--help"}, WindowStart::Help},
      {{"--bogus", "--version"}, WindowStart::Version},
      {{"-platform", "offscreen", "--help"}, WindowStart::Help},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const WindowCommandLine line = ReadWindowCommandLine(c.args, Lookup(kNone));
    EXPECT_EQ(line.start, c.start);
    // Both answers end the program with status 0.
    EXPECT_EQ(ExitStatusOf(line.start), 0);
  }
}

// Each case is read under both environments, so the refusal comes from the arguments alone and
// never from whether a display exists.
TEST_F(WindowCommandLineTest, RefusesWhatItDoesNotKnowBeforeLookingForADisplay) {
  // Qt options that take a value are refused without one, as is a bare --site. An http origin, a
  // missing CA file, a word that is no option, and anything after a complete --site are refused
  // too.
  const Args cases[] = {
      {"--verbose"},
      {"-v"},
      {"room"},
      {"--"},
      {"--platform", "offscreen"},  // Qt's options take one dash here
      {"-platform"},
      {"-style"},
      {"--site"},
      {"--site", "http://127.0.0.1:1"},
      {"--ca-file", "/nonexistent/ca.pem"},
      {"--site", "--help"},  // the origin "--help" is no https:// origin
      {"--site", "https://a.example", "extra"},
  };
  for (const Args& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    for (const Environment* environment : {&kNone, &kX11}) {
      const WindowCommandLine line = ReadWindowCommandLine(args, Lookup(*environment));
      EXPECT_EQ(line.start, WindowStart::UsageError);
      EXPECT_FALSE(line.error.empty());
      // Every refusal carries a message and exits with status 2.
      EXPECT_EQ(ExitStatusOf(line.start), 2);
    }
  }
}

// Qt's one-dash options reach qtArguments in their given order, each with its value; --site and
// its value stay out. -reverse and -widgetcount take no value.
TEST_F(WindowCommandLineTest, HandsQtItsOwnOptionsInOrder) {
  struct Case {
    Args args;
    Args qt;
  };
  const Case cases[] = {
      {{}, {}},
      {{"-style", "Fusion"}, {"-style", "Fusion"}},
      {{"-style=Fusion", "-reverse"}, {"-style=Fusion", "-reverse"}},
      {{"--site", "https://a.example", "-platform", "offscreen", "-widgetcount"},
       {"-platform", "offscreen", "-widgetcount"}},
      {{"-qwindowtitle", "--site", "-stylesheet", "a.qss"},
       {"-qwindowtitle", "--site", "-stylesheet", "a.qss"}},  // a value is never an option
      {{"-display", ":1", "-geometry", "619x505+0+0", "-qmljsdebugger=port:1"},
       {"-display", ":1", "-geometry", "619x505+0+0", "-qmljsdebugger=port:1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // kX11 gets every case past the display check, so Run depends only on the arguments.
    const WindowCommandLine line = ReadWindowCommandLine(c.args, Lookup(kX11));
    EXPECT_EQ(line.start, WindowStart::Run) << line.error;
    EXPECT_EQ(line.qtArguments, c.qt);
  }
}

TEST_F(WindowCommandLineTest, ReadsTheSiteAndTheCaFile) {
  const WindowCommandLine line = ReadWindowCommandLine(
      {"-reverse", "--ca-file", pem_, "--site=https://127.0.0.1:8443/"}, Lookup(kX11));
  ASSERT_EQ(line.start, WindowStart::Run) << line.error;
  EXPECT_EQ(line.options.siteOrigin, "https://127.0.0.1:8443");
  EXPECT_EQ(line.options.caFile, pem_);
  EXPECT_EQ(line.settings.origin, "https://127.0.0.1:8443");
  EXPECT_EQ(line.settings.caFile, pem_);

  // Without options and without a settings file: the built-in origin, the system's authorities.
  const WindowCommandLine plain = ReadWindowCommandLine({}, Lookup(kX11));
  ASSERT_EQ(plain.start, WindowStart::Run) << plain.error;
  EXPECT_EQ(plain.options.siteOrigin, std::nullopt);
  EXPECT_EQ(plain.options.caFile, std::nullopt);
  EXPECT_EQ(plain.settings.origin, DefaultSiteOrigin());
  EXPECT_EQ(plain.settings.caFile, "");
  EXPECT_EQ(plain.settingsProblem, "");
}

// XDG_CONFIG_HOME points at a per-process folder, so the settings file read is
// quillane/settings.json under it.
TEST_F(WindowCommandLineTest, TheSettingsFileOfTheConfigFolderUnderTheOptions) {
  const std::filesystem::path config =
      std::filesystem::path(testing::TempDir()) / ("window_settings_" + std::to_string(getpid()));
  std::filesystem::create_directories(config / "quillane");
  const std::string file = (config / "quillane" / "settings.json").string();
  const Environment environment = {{"DISPLAY", ":0"}, {"XDG_CONFIG_HOME", config.string()}};

  std::ofstream(file) << "{\"origin\": \"https://file.example\", \"caFile\": \"" << pem_ << "\"}";
  WindowCommandLine line = ReadWindowCommandLine({}, Lookup(environment));
  ASSERT_EQ(line.start, WindowStart::Run) << line.error;
  EXPECT_EQ(line.settings.origin, "https://file.example");
  EXPECT_EQ(line.settings.caFile, pem_);
  EXPECT_EQ(line.settingsProblem, "");
  // An option replaces only what it names: --site changes the origin, while caFile still comes
  // from the file.
  line = ReadWindowCommandLine({"--site", "https://option.example"}, Lookup(environment));
  EXPECT_EQ(line.settings.origin, "https://option.example");
  EXPECT_EQ(line.settings.caFile, pem_);

  // A file whose origin is plain http gives a problem naming the file and the refused value. The
  // built-in origin is used instead, and the file on disk is not rewritten.
  std::ofstream(file) << "{\"origin\": \"http://file.example\"}";
  line = ReadWindowCommandLine({}, Lookup(environment));
  ASSERT_EQ(line.start, WindowStart::Run);
  EXPECT_EQ(line.settingsProblem, file + " names no https:// origin: \"http://file.example\"");
  EXPECT_EQ(line.settings.origin, DefaultSiteOrigin());
  EXPECT_EQ(line.settings.caFile, "");
  std::ifstream kept(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}),
            "{\"origin\": \"http://file.example\"}");
  std::filesystem::remove_all(config);
}

// A non-empty DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM, or a -platform or -display option,
// counts as a display. Empty values, other variables, and options that name no display leave
// NoDisplay.
TEST_F(WindowCommandLineTest, ADisplayIsNamedByTheEnvironmentOrByQtsOptions) {
  struct Case {
    const char* name;
    Environment environment;
    Args args;
    WindowStart start;
  };
  const Case cases[] = {
      {"nothing", {}, {}, WindowStart::NoDisplay},
      {"empty values",
       {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}},
       {},
       WindowStart::NoDisplay},
      {"other variables",
       {{"XDG_SESSION_TYPE", "x11"}, {"TERM", "xterm"}},
       {},
       WindowStart::NoDisplay},
      {"a Qt option that names none", {}, {"-style", "Fusion"}, WindowStart::NoDisplay},
      {"valid own options", {}, {"--site", "https://a.example"}, WindowStart::NoDisplay},
      {"DISPLAY", {{"DISPLAY", ":0"}}, {}, WindowStart::Run},
      {"WAYLAND_DISPLAY", {{"WAYLAND_DISPLAY", "wayland-0"}}, {}, WindowStart::Run},
      {"QT_QPA_PLATFORM", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, WindowStart::Run},
      {"-platform", {}, {"-platform", "offscreen"}, WindowStart::Run},
      {"-display", {}, {"-display", ":1"}, WindowStart::Run},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowCommandLine line = ReadWindowCommandLine(c.args, Lookup(c.environment));
    EXPECT_EQ(line.start, c.start) << line.error;
  }
  // NoDisplay exits with 1, apart from the 2 of a usage error and the 0 of help and version.
  EXPECT_EQ(ExitStatusOf(WindowStart::NoDisplay), 1);
}

TEST(WindowCommandLineTexts, SayHowToGoOn) {
  const std::string advice = kNoDisplayAdvice;
  // The first newline is the last character, so the advice is exactly one line ending in its
  // newline.
  EXPECT_EQ(advice.find('\n'), advice.size() - 1) << "one line";
  EXPECT_NE(advice.find("xvfb-run"), std::string::npos);
  EXPECT_NE(advice.find("QT_QPA_PLATFORM=offscreen"), std::string::npos);

  const std::string help = WindowHelp();
  // rfind with position 0 only tries a match at the start, so a result of 0 means the help begins
  // with the usage text.
  EXPECT_EQ(help.rfind(kWindowUsage, 0), 0u) << "the help starts with the usage";
  for (const char* option :
       {"--site ORIGIN", "--ca-file PEM", "--help", "--version", "-platform"}) {
    SCOPED_TRACE(option);
    EXPECT_NE(help.find(option), std::string::npos);
  }
}

}  // namespace
}  // namespace quillane
