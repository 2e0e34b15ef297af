// The console front end end to end against the local site: lines on stdout, messages on stderr,
// exit statuses, the JSON form and usage errors.

#include <gtest/gtest.h>

#include <sstream>

#include "DirectoryPages.h"
#include "PlayerConfig.h"
#include "SiteContent.h"
#include "cli/RunCli.h"
#include "support/LocalSite.h"

namespace quillane {
namespace {

// The exit status of one RunCli call together with everything it wrote to its output and error
// streams.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

class RunCliOnSite : public support::LocalSiteTest {
 protected:
  // Puts the site and certificate options in front of the given arguments, so each run talks to
  // this fixture's local site and trusts its certificate; tests pass only the command and its
  // arguments.
  CliRun Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {"--site", site().Origin(), "--ca-file", site().CaFile()});
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
  }

  // The address the demo expects for a room with no ratio; the other quality rows are this text
  // with "&ratio=N" appended, as the expected list at the end of the address test shows.
  static std::string Base(const char* room) {
    return demo::ExpectedAlAddress(*demo::FindRoom(room));
  }

  // The target of every request the site recorded, in order of arrival; tests compare it to prove
  // which pages a command fetched, or that it fetched none at all.
  std::vector<std::string> RequestedTargets() {
    std::vector<std::string> targets;
    for (const auto& request : site().Requests())
      targets.push_back(request.target);
    return targets;
  }
};

TEST_F(RunCliOnSite, UsageErrorsExitWithTwoAndFetchNothing) {
  // An empty list, too many arguments, an unknown option, an unknown command and a bad argument to
  // live: each must be refused with status 2 and the usage text.
  const std::vector<std::string> cases[] = {
      {}, {"room", "1", "2"}, {"--xml", "room"}, {"rooms"}, {"live", "x"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: quillane-cli"), std::string::npos);
  }
  // Checked once after all five runs: no usage error led to a single request.
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{});
}

TEST_F(RunCliOnSite, MessagesGoToStderrAsOneLineWithExitOne) {
  struct Case {
    const char* room;
    const char* line;
  };
  // In text mode a message goes to stderr as one line with the prefix; the JSON form carries the
  // message without that prefix.
  const Case cases[] = {
      {"200200", "信息：房间当前处于重播状态，不能解析流数据\n"},
      {"300300", "信息：房间当前未开播\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    const CliRun run = Cli({"room", c.room});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.line);
  }
}

TEST_F(RunCliOnSite, JsonMessageIsTheOnlyOutput) {
  const CliRun run = Cli({"--json", "room", "300300"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "{\"message\": \"房间当前未开播\"}\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(RunCliOnSite, EachAddressRowIsOneLineOfQualityTabAddress) {
  const CliRun run = Cli({"room", "100100"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  // The addresses come from the one room page; no other request is made.
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{"/100100"});
  std::istringstream lines(run.out);
  std::vector<std::string> addresses;
  for (std::string line; std::getline(lines, line);) {
    SCOPED_TRACE(line);
    const auto tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos);
    // Exactly one tab: the quality name before it, the address after it.
    EXPECT_EQ(line.find('\t', tab + 1), std::string::npos);
    EXPECT_GT(tab, 0u) << "a quality name";
    addresses.push_back(line.substr(tab + 1));
  }
  const std::string base = Base("100100");
  // The rows keep the order base, then ratio 2000, then ratio 500.
  EXPECT_EQ(addresses, (std::vector<std::string>{base, base + "&ratio=2000", base + "&ratio=500"}));
}

TEST_F(RunCliOnSite, OmittedRoomIsTheEmptyTextAndSoTheDefaultRoom) {
  const CliRun run = Cli({"--json", "room"});
  EXPECT_EQ(run.status, 0);
  // The empty room text is fetched as the page at "/lpl".
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{"/lpl"});
  // rfind at position 0 returns 0 only when the text starts with this prefix.
  EXPECT_EQ(run.out.rfind("{\"room\": \"\", \"streams\": [{\"quality\": ", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\"url\": \"" + Base("lpl") + "&ratio=2000\"}"), std::string::npos);
  EXPECT_EQ(run.out.back(), '\n');
  // The first line feed is the last character, so the whole object sits on one line.
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one object on one line";
}

TEST_F(RunCliOnSite, NoRowsIsStillSuccess) {
  // A room whose page has no player configuration: the list ends up empty, no message.
  const CliRun run = Cli({"room", "400400"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  const CliRun json = Cli({"--json", "room", "400400"});
  // Even with no streams, the JSON form still names the room and gives an empty array.
  EXPECT_EQ(json.out, "{\"room\": \"400400\", \"streams\": []}\n");
}

TEST_F(RunCliOnSite, CategoriesAreIdTabNameLines) {
  const CliRun run = Cli({"categories"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  std::string expected;
  for (const auto& category : demo::DemoCategories()) {
    // Only categories in the Listed form are expected on the output.
    if (category.form != demo::EntryForm::Listed) continue;
    expected += category.gid + "\t" + category.name + "\n";
  }
  // Characters that code page 936 cannot hold come out as "?".
  expected.replace(expected.find("K-POP 한류 🎵"), std::string("K-POP 한류 🎵").size(), "K-POP ?? ?");
  EXPECT_EQ(run.out, expected);
}

TEST_F(RunCliOnSite, CategoriesAsJson) {
  const CliRun run = Cli({"--json", "categories"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("{\"categories\": [{\"id\": \"1\", \"name\": \"竞技游戏\"}, ", 0), 0u)
      << run.out;
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1);
}

TEST_F(RunCliOnSite, CategoriesThatFailGiveTheMessageAndExitOne) {
  // The categories page now holds no categories, so parsing fails and the command reports the
  // failure rather than printing an empty list.
  site().Route("", "/g", [](const demo::DemoRequest&) {
    return demo::HtmlResponse(200, "<html>maintenance</html>");
  });
  const CliRun run = Cli({"categories"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "信息：分类解析失败!请检查网络连接状况\n");
}

TEST_F(RunCliOnSite, LiveIsAPageLineThenOneLinePerRoom) {
  const CliRun run = Cli({"live", "6"});  // 美食: three rooms on one page
  EXPECT_EQ(run.status, 0);
  // A single page of the listing endpoint is requested, page 1 of game 6.
  EXPECT_EQ(RequestedTargets(),
            std::vector<std::string>{"/cache.php?m=LiveList&do="
                                     "getLiveListByPage&gameId=6&tagAll=0&page=1"});
  std::string expected = "page 1/1\n";
  for (const char* number : {"806000", "806001", "806002"}) {
    const auto room = demo::ListedRoom(number);
    ASSERT_TRUE(room.has_value());
    // Each room line is the streamer, title, viewer count and room number, joined by tabs.
    expected += room->streamer + "\t" + room->title + "\t" + std::to_string(room->viewers) + "\t" +
                number + "\n";
  }
  EXPECT_EQ(run.out, expected);
}

TEST_F(RunCliOnSite, LivePagesAndJson) {
  // Asking for page 3 fetches only that page; the JSON names it together with the total count.
  const CliRun run = Cli({"--json", "live", "1", "3"});  // the last of three pages: five rooms
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("{\"page\": 3, \"totalPages\": 3, \"rooms\": [{\"nick\": ", 0), 0u)
      << run.out;
  EXPECT_NE(run.out.find("\"room\": \"801044\"}]}\n"), std::string::npos) << run.out;
  // A listing that cannot be read is not an error: status 0 and a page line of 0/0.
  const CliRun unreadable = Cli({"live", "98"});  // a pretty-printed body cannot be read
  EXPECT_EQ(unreadable.status, 0);
  EXPECT_EQ(unreadable.out, "page 0/0\n");
}

}  // namespace
}  // namespace quillane
