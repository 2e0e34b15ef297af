// The console front end's command line: what is refused (exit 2) and what each form means.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "app/SiteOrigin.h"
#include "cli/CliCommand.h"

namespace quillane {
namespace {

using Args = std::vector<std::string>;

// Every refused form gives CliAction::Usage with an error text. The cases include an unknown
// command, an unknown option, extra operands, a page of 0 or a bad number, and bad site or CA
// options, even after the command.
TEST(CliCommand, RefusesWhatIsNotItsForm) {
  const Args cases[] = {
      {},
      {"--json"},
      {"rooms"},
      {"--verbose", "room"},
      {"room", "1", "2"},
      {"categories", "x"},
      {"live"},
      {"live", "-1"},
      {"live", "1x"},
      {"live", "1", "0"},
      {"live", "1", "2", "3"},
      {"live", "1234567890123456789"},  // 19 digits: past what 64 bits hold for every value
      {"--site"},
      {"--site", "http://127.0.0.1:8080", "room"},
      {"--site", "https://", "room"},
      {"--site=live.example.com", "room"},
      {"--ca-file", "/nonexistent/ca.pem", "room"},
      {"--ca-file"},
      {"room", "--site"},
      {"room", "1", "--verbose"},
      {"room", "1", "--site", "http://127.0.0.1"},
  };
  for (const Args& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const CliCommand command = ParseCliCommand(args);
    EXPECT_EQ(command.action, CliAction::Usage);
    EXPECT_FALSE(command.error.empty());
  }
}

// The room operand is kept as written, with its spaces, a leading dash or Chinese text. A missing
// or empty operand gives "".
TEST(CliCommand, ReadsTheRoomForm) {
  struct Case {
    Args args;
    bool json;
    std::string room;
  };
  const Case cases[] = {
      {{"room"}, false, ""},
      {{"room", "123"}, false, "123"},
      {{"--json", "room", " 123 "}, true, " 123 "},
      {{"room", "--json"}, true, ""},  // options may follow the command
      {{"room", "123", "--json"}, true, "123"},
      {{"room", "--", "--json"}, false, "--json"},  // after "--" everything is an operand
      {{"room", "-5"}, false, "-5"},
      {{"--json", "--", "room", "房间"}, true, "房间"},
      {{"room", ""}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CliCommand command = ParseCliCommand(c.args);
    ASSERT_EQ(command.action, CliAction::Room) << command.error;
    EXPECT_EQ(command.json, c.json);
    EXPECT_EQ(command.room, c.room);
    // Without --site or --ca-file both stay nullopt; defaults are not filled in here.
    EXPECT_EQ(command.start.siteOrigin, std::nullopt);
    EXPECT_EQ(command.start.caFile, std::nullopt);
  }
}

// The page defaults to 1, leading zeros are read as decimal, and ids past 32 bits keep their value
// in 64 bits. --help and --version win over any command and leave the id and page at their
// defaults.
TEST(CliCommand, ReadsTheDirectoryForms) {
  struct Case {
    Args args;
    CliAction action;
    std::int64_t categoryId;
    std::int64_t page;
  };
  const Case cases[] = {
      {{"categories"}, CliAction::Categories, 0, 1},
      {{"live", "0"}, CliAction::Live, 0, 1},
      {{"live", "12", "3"}, CliAction::Live, 12, 3},
      {{"live", "007", "010"}, CliAction::Live, 7, 10},
      {{"live", "2147483648", "999999999999999999"},
       CliAction::Live,
       2147483648,
       999999999999999999},
      {{"--help"}, CliAction::Help, 0, 1},
      {{"live", "3", "--help"}, CliAction::Help, 0, 1},
      {{"--version"}, CliAction::Version, 0, 1},
      {{"categories", "--version"}, CliAction::Version, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CliCommand command = ParseCliCommand(c.args);
    ASSERT_EQ(command.action, c.action) << command.error;
    EXPECT_EQ(command.categoryId, c.categoryId);
    EXPECT_EQ(command.page, c.page);
  }
}

// --site and --ca-file are read before or after the command, in either form. The origin loses
// every trailing slash, even two.
TEST(CliCommand, ReadsTheSiteAndTheCaFile) {
  const std::string pem = testing::TempDir() + "cli_command_test_ca.pem";
  // Only readable is needed here; the content is not checked.
  std::ofstream(pem) << "not checked here\n";
  struct Case {
    Args args;
    std::string origin;
  };
  const Case cases[] = {
      {{"--site", "https://127.0.0.1:8443", "--ca-file", pem, "room"}, "https://127.0.0.1:8443"},
      {{"--ca-file=" + pem, "--site=https://127.0.0.1:8443/", "room"}, "https://127.0.0.1:8443"},
      {{"--site", "https://mirror.example.org//", "--ca-file", pem, "--json", "room"},
       "https://mirror.example.org"},
      {{"room", "--site", "https://127.0.0.1:8443", "--ca-file=" + pem}, "https://127.0.0.1:8443"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CliCommand command = ParseCliCommand(c.args);
    ASSERT_EQ(command.action, CliAction::Room) << command.error;
    EXPECT_EQ(command.start.siteOrigin, c.origin);
    EXPECT_EQ(command.start.caFile, pem);
  }
  std::remove(pem.c_str());
}

// --mp4 belongs only to repair and watch, and --keep-flv only goes with --mp4. -o names the output
// only when a single file is repaired. The console-only options are refused for repair.
TEST(CliCommand, ReadsMp4AndRepairAndRefusesThemWhereTheyDoNotGo) {
  const Args refused[] = {
      {"repair"},                                   // no file
      {"repair", ""},                               // an empty name
      {"repair", "a.flv", "b.flv", "-o", "c.flv"},  // -o names one file
      {"repair", "a.flv", "--keep-flv"},            // --keep-flv without --mp4
      {"repair", "a.flv", "--json"},
      {"repair", "a.flv", "--duration", "5"},
      {"repair", "a.flv", "--on-part-done", "true"},
      {"repair", "a.flv", "--no-retry"},
      {"room", "1", "--mp4"},
      {"watch", "--add", "1", "--mp4"},
      {"record", "1", "-o", "a.flv", "--keep-flv"},
  };
  for (const Args& args : refused) {
    SCOPED_TRACE(testing::PrintToString(args));
    const CliCommand command = ParseCliCommand(args);
    EXPECT_EQ(command.action, CliAction::Usage);
    EXPECT_FALSE(command.error.empty());
  }

  // A file name with a space stays one file, and "1M" is read as 1024 × 1024 bytes.
  const CliCommand repair = ParseCliCommand(
      {"repair", "a.flv", "b c.flv", "--mp4", "--keep-flv", "--segment-size", "1M"});
  EXPECT_EQ(repair.action, CliAction::Repair);
  EXPECT_EQ(repair.files, (std::vector<std::string>{"a.flv", "b c.flv"}));
  EXPECT_TRUE(repair.mp4);
  EXPECT_TRUE(repair.keepFlv);
  EXPECT_EQ(repair.segmentSize, 1024u * 1024u);

  // -o with a single file sets the output, and --mp4 stays off unless given.
  const CliCommand named = ParseCliCommand({"repair", "a.flv", "-o", "mended.flv"});
  EXPECT_EQ(named.action, CliAction::Repair);
  EXPECT_EQ(named.output, "mended.flv");
  EXPECT_FALSE(named.mp4);

  // watch takes --mp4 on its own, and --keep-flv stays off.
  const CliCommand watch = ParseCliCommand({"watch", "1", "--mp4"});
  EXPECT_EQ(watch.action, CliAction::Watch);
  EXPECT_TRUE(watch.mp4);
  EXPECT_FALSE(watch.keepFlv);
}

}  // namespace
}  // namespace quillane
