// The console front end end to end against the local site: lines on stdout, messages and
// failures on stderr, exit statuses, the JSON form and usage errors.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DirectoryPages.h"
#include "PlayerConfig.h"
#include "QuillaneVersion.h"
#include "SiteContent.h"
#include "cli/RunCli.h"
#include "support/LocalSite.h"
#include "support/ServedPages.h"
#include "support/TestFiles.h"

namespace quillane {
namespace {

// Holds the exit status and the full text written to each stream by one run, so that tests can
// compare exact output, newlines included.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

// Runs RunCli inside the test process against the local site. Cli puts the site's origin and CA
// file before the caller's arguments, so the run reaches this site and trusts it. Bare passes the
// arguments unchanged, for tests that give their own site options or none. RequestedTargets reads
// what the site received.
class RunCliOnSite : public support::LocalSiteTest {
 protected:
  CliRun Cli(std::vector<std::string> args) {
    args.insert(args.begin(), {"--site", site().Origin(), "--ca-file", site().CaFile()});
    return Bare(args);
  }

  // Without the local site's options.
  static CliRun Bare(const std::vector<std::string>& args, const CliContext& context = {}) {
    // Each run gets new string streams, so text left by one case never shows up in the next
    // comparison.
    std::ostringstream out, err;
    // RunCli writes to the streams it is given, not to the process's own stdout and stderr, which
    // is why its output can be captured here.
    const int status = RunCli(args, context, out, err);
    return {status, out.str(), err.str()};
  }

  // Same as the other Cli, with a CliContext for the tests that set an idle limit, a settings file
  // or a search path for players.
  CliRun Cli(std::vector<std::string> args, const CliContext& context) {
    args.insert(args.begin(), {"--site", site().Origin(), "--ca-file", site().CaFile()});
    return Bare(args, context);
  }

  // Expected address of the room's AL stream at the local origin. Each expected row is this base,
  // with "&ratio=2000" or "&ratio=500" added for the lower qualities and nothing added for the top
  // one. FindRoom's result is dereferenced without a check, so the room must be one the demo
  // knows.
  static std::string Base(const char* room) {
    return demo::ExpectedAlAddress(*demo::FindRoom(room), support::LocalSite().Origin());
  }

  // Target (path plus query) of each request the site logged, in order. An empty vector shows that
  // the runs so far sent nothing to the site.
  std::vector<std::string> RequestedTargets() {
    std::vector<std::string> targets;
    for (const auto& request : site().Requests())
      targets.push_back(request.target);
    return targets;
  }
};

// The cases are: no command, a room with two extra arguments, an unknown option, an unknown
// command, and a live list given "x". Each must exit with 2, print nothing on stdout and print the
// usage text on stderr.
TEST_F(RunCliOnSite, UsageErrorsExitWithTwoAndFetchNothing) {
  const std::vector<std::string> cases[] = {
      {}, {"room", "1", "2"}, {"--xml", "room"}, {"rooms"}, {"live", "x"}};
  for (const auto& args : cases) {
    // Labels any failure with the argument vector, so the failing case can be told apart from the
    // others in the loop.
    SCOPED_TRACE(testing::PrintToString(args));
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: quillane-cli"), std::string::npos);
  }
  // Read once, after all five runs, so it shows that none of them made a request: the arguments
  // are rejected before any download starts.
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{});
}

// Rooms whose page carries a message from the site. The message goes to stderr as a single line
// that ends in one newline, stdout stays empty and the status is 1.
TEST_F(RunCliOnSite, MessagesGoToStderrAsOneLineWithExitOne) {
  struct Case {
    const char* room;
    const char* line;
  };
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

// With --json the same message is an object on stdout. The compared strings show that its value
// lacks the prefix of the plain form, and stderr stays empty.
TEST_F(RunCliOnSite, JsonMessageIsTheOnlyOutput) {
  const CliRun run = Cli({"--json", "room", "300300"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "{\"message\": \"房间当前未开播\"}\n");
  EXPECT_EQ(run.err, "");
}

// One request for the room page gives three rows of quality, tab and address, in the order the
// page lists them. The top row uses the bare base address.
TEST_F(RunCliOnSite, EachAddressRowIsOneLineOfQualityTabAddress) {
  const CliRun run = Cli({"room", "100100"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{"/100100"});
  const std::string base = Base("100100");
  EXPECT_EQ(run.out,
            "蓝光4M\t" + base + "\n超清\t" + base + "&ratio=2000\n流畅\t" + base + "&ratio=500\n");
}

// The room key repeats the argument as given. The streams array holds the same rows as the plain
// form, in the same order, and the whole object is one line.
TEST_F(RunCliOnSite, OptionsMayStandBeforeOrAfterTheCommand) {
  const std::string expected =
      "{\"room\": \"100100\", \"streams\": [{\"quality\": \"蓝光4M\", "
      "\"url\": \"" +
      Base("100100") +
      "\"}, {\"quality\": \"超清\", "
      "\"url\": \"" +
      Base("100100") +
      "&ratio=2000\"}, {\"quality\": "
      "\"流畅\", \"url\": \"" +
      Base("100100") + "&ratio=500\"}]}\n";
  // --json before the command, after the room, or between the two gives the same bytes each time.
  const std::vector<std::string> forms[] = {
      {"--json", "room", "100100"},
      {"room", "100100", "--json"},
      {"room", "--json", "100100"},
  };
  for (const auto& args : forms) {
    SCOPED_TRACE(testing::PrintToString(args));
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
  }
  // The site's options too, after the command.
  const CliRun after =
      Bare({"room", "100100", "--site", site().Origin(), "--ca-file", site().CaFile()});
  // The site options are given here after the command. Only the first row's quality, the text
  // before the first tab, is checked.
  EXPECT_EQ(after.status, 0);
  EXPECT_EQ(after.out.substr(0, after.out.find('\t')), "蓝光4M");
}

// An omitted room comes out in the JSON as "" but is requested as /lpl, so an empty room is looked
// up as the room lpl.
TEST_F(RunCliOnSite, OmittedRoomIsTheEmptyTextAndSoTheDefaultRoom) {
  const CliRun run = Cli({"--json", "room"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{"/lpl"});
  const std::string base = Base("lpl");
  EXPECT_EQ(run.out, "{\"room\": \"\", \"streams\": [{\"quality\": \"蓝光4M\", \"url\": \"" + base +
                         "\"}, {\"quality\": \"超清\", \"url\": \"" + base +
                         "&ratio=2000\"}, {\"quality\": \"流畅\", \"url\": \"" + base +
                         "&ratio=500\"}]}\n");
}

// ServePage installs a room page whose configuration has an empty stream object. Success depends
// on the lookup working, not on the page having rows.
TEST_F(RunCliOnSite, NoVariantsIsStillSuccess) {
  // A configuration that lists no quality variant: no rows, no message.
  support::ServePage("/novariant", "<script>var hyPlayerConfig = {\"stream\":{}};</script>");
  const CliRun run = Cli({"room", "novariant"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  const CliRun json = Cli({"--json", "room", "novariant"});
  EXPECT_EQ(json.status, 0);
  EXPECT_EQ(json.out, "{\"room\": \"novariant\", \"streams\": []}\n");
}

// The expected lines are built from the demo's categories whose form is Listed, as gid, tab, name,
// in the demo's order.
TEST_F(RunCliOnSite, CategoriesAreIdTabNameLines) {
  const CliRun run = Cli({"categories"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  std::string expected;
  for (const auto& category : demo::DemoCategories()) {
    if (category.form != demo::EntryForm::Listed) continue;
    expected += category.gid + "\t" + category.name + "\n";
  }
  // Characters that code page 936 cannot hold come out as "?".
  expected.replace(expected.find("K-POP 한류 🎵"), std::string("K-POP 한류 🎵").size(), "K-POP ?? ?");
  // The replace just above must find the demo's name, or find returns npos and replace throws, so
  // this compare relies on the demo still holding that category.
  EXPECT_EQ(run.out, expected);
}

// Only the first entry and the shape of the output are checked. The first newline sitting at the
// last position means the whole array is printed on one line.
TEST_F(RunCliOnSite, CategoriesAsJson) {
  const CliRun run = Cli({"--json", "categories"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("{\"categories\": [{\"id\": \"1\", \"name\": \"竞技游戏\"}, ", 0), 0u)
      << run.out;
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1);
}

// The route replaces the category page with one that has no list. The status is 4, the status for
// an unreadable page. Stderr holds the program's reason and then the site-style message line, and
// stdout stays empty.
TEST_F(RunCliOnSite, ACategoryPageWithoutTheListIsUnreadableAndShowsTheMessage) {
  site().Route("", "/g", [](const demo::DemoRequest&) {
    return demo::HtmlResponse(200, "<html>maintenance</html>");
  });
  const CliRun run = Cli({"categories"});
  EXPECT_EQ(run.status, 4);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "quillane-cli: no category list in the category page\n"
            "信息：分类解析失败!请检查网络连接状况\n");
}

// The live list is asked for with gameId 6 and page 1. The output is a page line, then one line
// per room of streamer, title, viewers and room number, separated by tabs, in the order the demo
// lists the rooms.
TEST_F(RunCliOnSite, LiveIsAPageLineThenOneLinePerRoom) {
  const CliRun run = Cli({"live", "6"});  // 美食: three rooms on one page
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(RequestedTargets(),
            std::vector<std::string>{"/cache.php?m=LiveList&do="
                                     "getLiveListByPage&gameId=6&tagAll=0&page=1"});
  std::string expected = "page 1/1\n";
  for (const char* number : {"806000", "806001", "806002"}) {
    const auto room = demo::ListedRoom(number);
    ASSERT_TRUE(room.has_value());
    expected += room->streamer + "\t" + room->title + "\t" + std::to_string(room->viewers) + "\t" +
                number + "\n";
  }
  EXPECT_EQ(run.out, expected);
}

// The second argument picks the page. The JSON carries page and totalPages, ends with the last
// room of the page, and holds exactly one newline, at the end.
TEST_F(RunCliOnSite, LivePagesAndJson) {
  const CliRun run = Cli({"--json", "live", "1", "3"});  // the last of three pages: five rooms
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("{\"page\": 3, \"totalPages\": 3, \"rooms\": [{\"nick\": ", 0), 0u)
      << run.out;
  EXPECT_NE(run.out.find("\"room\": \"801044\"}]}\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << "one object on one line";
}

// The live list is fetched with the site's certificate checked: without the site's authority
// nothing is asked and the failure is a TLS one; with --ca-file the rooms are listed.
TEST_F(RunCliOnSite, TheLiveListOfASiteNotTrustedFailsUntilItsAuthorityIsGiven) {
  // The full live-list address. The refused run's JSON error names it, and the trusted run's
  // request target is this address with the origin removed.
  const std::string address =
      site().Origin() + "/cache.php?m=LiveList&do=getLiveListByPage&gameId=6&tagAll=0&page=1";
  // No --ca-file is given, so the site's certificate is checked against the system's authorities
  // and fails. The status is 3, the JSON kind is "tls", and stderr has the download-failed line.
  const CliRun refused = Bare({"--site", site().Origin(), "--json", "live", "6"});
  EXPECT_EQ(refused.status, 3);
  EXPECT_TRUE(refused.out.starts_with("{\"error\": {\"kind\": \"tls\", \"reason\": \""))
      << refused.out;
  EXPECT_TRUE(refused.out.ends_with("\", \"address\": \"" + address + "\"}}\n")) << refused.out;
  EXPECT_TRUE(refused.err.starts_with("quillane-cli: download failed: ")) << refused.err;
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{}) << "nothing went to the site";

  const CliRun trusted =
      Bare({"--site", site().Origin(), "--ca-file", site().CaFile(), "--json", "live", "6"});
  EXPECT_EQ(trusted.status, 0);
  EXPECT_EQ(trusted.err, "");
  EXPECT_NE(trusted.out.find("\"room\": \"806002\"}]}\n"), std::string::npos) << trusted.out;
  // The log now holds exactly one target, from the trusted run, because the refused run before it
  // logged none.
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{address.substr(site().Origin().size())});
}

// The settings file names the site and its authority for every run; the options take
// precedence; a file that cannot be used is reported on stderr, left as it is, and the run goes on
// as without it.
TEST_F(RunCliOnSite, TheSettingsFileNamesTheSiteTheOptionsOverrideIt) {
  // The process id in the folder name keeps test processes running at the same time from sharing
  // one settings file.
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / ("run_cli_settings_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // settingsFile is optional, and setting it points the run at this file. The tests below rewrite
  // it between runs.
  CliContext context;
  context.settingsFile = (dir / "settings.json").string();
  // Each write truncates the file and replaces its content. Binary mode keeps the bytes exactly as
  // given, which the last check compares.
  auto write = [&](const std::string& content) {
    std::ofstream(*context.settingsFile, std::ios::binary) << content;
  };
  const std::string ours = site().Origin();
  const std::string ca = site().CaFile();
  const std::string rooms = "\"room\": \"806002\"}]}\n";

  // No site options are given, so the origin and the CA file come from the file alone.
  write("{\"origin\": \"" + ours + "\", \"caFile\": \"" + ca + "\"}");
  CliRun run = Bare({"--json", "live", "6"}, context);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.ends_with(rooms)) << run.out;
  EXPECT_EQ(run.err, "");

  // The options over the file: its origin refuses, its authority is the system's.
  write("{\"origin\": \"" + support::RefusingOrigin() + "\", \"caFile\": \"\"}");
  // Both options override the file, whose origin refuses connections, so the run succeeds.
  run = Bare({"--site", ours, "--ca-file", ca, "--json", "live", "6"}, context);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.ends_with(rooms)) << run.out;
  // Only --site is given, so the file's empty caFile still applies. That means the system's
  // authorities, a TLS failure and status 3. Each option therefore overrides its own field, not
  // the whole file.
  run = Bare({"--site", ours, "--json", "live", "6"}, context);
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(run.out.starts_with("{\"error\": {\"kind\": \"tls\"")) << run.out;

  // An object cut off after its first member. The run goes on with its options and writes one
  // warning line that names the file.
  const std::string broken = "{\"origin\": \"" + ours + "\",";
  write(broken);
  run = Bare({"--site", ours, "--ca-file", ca, "--json", "live", "6"}, context);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "quillane-cli: settings ignored: " + *context.settingsFile + " is no JSON object\n");
  EXPECT_TRUE(run.out.ends_with(rooms)) << run.out;
  std::ifstream file(*context.settingsFile, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), broken) << "left as it was";
  // Reached even after a failed check, because every check here is an EXPECT.
  std::filesystem::remove_all(dir);
}

// Each way a lookup can fail, told by its exit status and one line on stderr; with --json stdout
// holds the error object.
TEST_F(RunCliOnSite, FailuresAreToldByStatusAndStderr) {
  // The category page now has a list whose only entry cannot be read, for the case "category page
  // without entries". /gone answers 404 for the "not found" case.
  site().Route("", "/g", [](const demo::DemoRequest&) {
    return demo::HtmlResponse(200,
                              "<ul class=\"game-list clearfix\"><li>under construction</li></ul>");
  });
  site().Route("", "/gone", [](const demo::DemoRequest&) {
    return demo::HtmlResponse(404, "<html>no such room</html>");
  });
  const std::string refused = support::RefusingOrigin();
  const std::string unresolvable = support::UnresolvableOrigin();
  const std::string ours = site().Origin();
  const std::string ca = site().CaFile();
  // Address of the live list for gameId 98, which the demo serves as a body that is not JSON.
  const std::string liveAddress =
      ours + "/cache.php?m=LiveList&do=getLiveListByPage&gameId=98&tagAll=0&page=1";
  // One failure: the arguments, the expected status (3 for a download failure, 4 for an unreadable
  // page), the JSON kind, the reason, the address, and any message line after the first.
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string kind;  // the JSON error's kind
    // The reason exactly, or, ending in " (", the program's words before libcurl's own (which
    // may differ between two runs: they name the milliseconds a connection took).
    std::string reason;
    std::string address;  // the address in the line and the JSON
    std::string message;  // the message line that follows, if any
  };
  const std::vector<Case> cases = {
      {"refused port",
       {"--site", refused, "room", "1"},
       3,
       "refused",
       "no connection could be made (",
       refused + "/1",
       ""},
      {"untrusted certificate",
       {"--site", ours, "room", "100100"},
       3,
       "tls",
       "the server's certificate is not trusted (",
       ours + "/100100",
       ""},
      {"unresolvable host",
       {"--site", unresolvable, "room", "1"},
       3,
       "unresolved",
       "the host name does not resolve (",
       unresolvable + "/1",
       ""},
      {"not found",
       {"--site", ours, "--ca-file", ca, "room", "gone"},
       3,
       "http-status",
       "HTTP 404",
       ours + "/gone",
       ""},
      {"refused category page",
       {"--site", refused, "categories"},
       3,
       "refused",
       "no connection could be made (",
       refused + "/g",
       "信息：分类解析失败!请检查网络连接状况\n"},
      {"page without configuration",
       {"--site", ours, "--ca-file", ca, "room", "400400"},
       4,
       "unreadable",
       "no player configuration in the room page",
       ours + "/400400",
       ""},
      {"live list not JSON",
       {"--site", ours, "--ca-file", ca, "live", "98"},
       4,
       "unreadable",
       "the live list is not JSON",
       liveAddress,
       ""},
      {"category page without entries",
       {"--site", ours, "--ca-file", ca, "categories"},
       4,
       "unreadable",
       "no entry of the category page's list could be read",
       ours + "/g",
       "信息：分类解析失败!请检查网络连接状况\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text between `head` and `tail`, which `text` must begin and end with.
    auto between = [](const std::string& text, const std::string& head, const std::string& tail) {
      EXPECT_TRUE(text.starts_with(head)) << text;
      EXPECT_TRUE(text.ends_with(tail)) << text;
      if (text.size() < head.size() + tail.size()) return std::string();
      return text.substr(head.size(), text.size() - head.size() - tail.size());
    };
    // A pattern such as "no connection could be made (" only needs the reason to start with it and
    // end with ")", because the detail from libcurl varies. Any other reason must match exactly,
    // such as "HTTP 404".
    auto expectReason = [&c](const std::string& reason) {
      if (c.reason.ends_with(" (")) {
        EXPECT_TRUE(reason.starts_with(c.reason) && reason.ends_with(")")) << reason;
      } else {
        EXPECT_EQ(reason, c.reason);
      }
    };
    // The first line is everything up to and including the first newline. If there is no newline,
    // npos + 1 wraps to 0, the line is empty, and the checks in between fail.
    const CliRun run = Bare(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    const std::string line = run.err.substr(0, run.err.find('\n') + 1);
    // A status 3 line reads "quillane-cli: download failed: REASON (ADDRESS)" and a status 4 line
    // reads "quillane-cli: REASON", with no address. The suffix passed differs to match.
    expectReason(between(line, c.status == 3 ? "quillane-cli: download failed: " : "quillane-cli: ",
                         c.status == 3 ? " (" + c.address + ")\n" : "\n"));
    // What follows the first line must be exactly the case's message, which is empty except for
    // the two category cases.
    EXPECT_EQ(run.err.substr(line.size()), c.message);

    // --json is added last, so it follows the command. The object on stdout must carry the kind,
    // the same reason and the address. Stderr is not checked for this form.
    std::vector<std::string> json = c.args;
    json.push_back("--json");
    const CliRun jsonRun = Bare(json);
    EXPECT_EQ(jsonRun.status, c.status);
    expectReason(between(jsonRun.out, "{\"error\": {\"kind\": \"" + c.kind + "\", \"reason\": \"",
                         "\", \"address\": \"" + c.address + "\"}}\n"));
  }
}

// The idle limit is 300 ms. The route sends its head, a length of 4096 and "<html>", then waits
// ten minutes for a piece that never comes. So data stops arriving, and the run ends with status
// 3, kind "timeout", and the limit in the reason.
TEST_F(RunCliOnSite, AStalledSiteEndsAtTheIdleLimit) {
  CliContext context;
  context.limits.idleTimeout = std::chrono::milliseconds(300);
  site().Route("", "/stalled", [](const demo::DemoRequest&) {
    demo::DemoResponse response = demo::HtmlResponse(200, "<html>");
    response.contentLength = 4096;
    response.pieceDelay = std::chrono::minutes(10);  // ends early when the client goes
    response.piece = [](std::size_t) -> std::optional<std::string> { return std::nullopt; };
    return response;
  });
  const CliRun run = Cli({"room", "stalled", "--json"}, context);
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out,
            "{\"error\": {\"kind\": \"timeout\", \"reason\": \"no data arrived for 300 ms "
            "(the idle limit)\", \"address\": \"" +
                site().Origin() + "/stalled\"}}\n");
  // On stderr the reason ends in "(the idle limit)", followed by the address in its own
  // parentheses, as for any download failure.
  EXPECT_EQ(run.err,
            "quillane-cli: download failed: no data arrived for 300 ms (the idle limit) (" +
                site().Origin() + "/stalled)\n");
}

// Help must name each command and option, and list the exit statuses 0 to 4 as "  N  " columns.
// --version is honoured even after a command that lacks its room, and neither run makes a request.
TEST_F(RunCliOnSite, HelpAndVersion) {
  const CliRun help = Bare({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char* part :
       {"room [ROOM]", "categories", "live GID [PAGE]", "--site ORIGIN", "--ca-file PEM", "--json",
        "--version", "  0  ", "  1  ", "  2  ", "  3  ", "  4  "}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
  const CliRun version = Bare({"room", "--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("quillane-cli ") + QUILLANE_VERSION + "\n");
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// The rows a room lists, narrowed by --quality, or only the address with --url; options before
// and after the command.
TEST_F(RunCliOnSite, QualityAndUrlChooseARow) {
  // Base address of room 100100, used to build each case's expected row.
  const std::string base = Base("100100");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  // --quality takes a name exactly, also in the form --quality=NAME, or "best", meaning the first
  // row. --url prints only the address. An unknown quality, or a room without streams, gives
  // status 5; for an unknown quality the message lists the names the room has, in order. A room
  // that has a message fails with status 1 before any choice of row.
  const std::vector<Case> cases = {
      {{"room", "100100", "--quality", "超清"}, 0, "超清\t" + base + "&ratio=2000\n", ""},
      {{"--quality=流畅", "room", "100100"}, 0, "流畅\t" + base + "&ratio=500\n", ""},
      {{"room", "100100", "--quality", "best"}, 0, "蓝光4M\t" + base + "\n", ""},
      {{"--json", "room", "100100", "--quality", "best"},
       0,
       "{\"room\": \"100100\", \"streams\": [{\"quality\": \"蓝光4M\", \"url\": \"" + base +
           "\"}]}\n",
       ""},
      {{"room", "100100", "--url"}, 0, base + "\n", ""},
      {{"--url", "--quality", "流畅", "room", "100100"}, 0, base + "&ratio=500\n", ""},
      {{"room", "100100", "--quality", "4K"},
       5,
       "",
       "quillane-cli: the room has no quality \"4K\"; it has: 蓝光4M, 超清, 流畅\n"},
      {{"room", "novariant", "--url"}, 5, "", "quillane-cli: the room lists no stream\n"},
      // A failure of the lookup comes first.
      {{"room", "300300", "--url"}, 1, "", "信息：房间当前未开播\n"},
  };
  // Served before the loop so the novariant case finds its page.
  support::ServePage("/novariant", "<script>var hyPlayerConfig = {\"stream\":{}};</script>");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CliRun run = Cli(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

// Option mixes rejected with status 2 and no request: --url with --play, --player without --play,
// --json with --url, --quality on categories, --url on live, --duration on room, record without -o
// or with --json, a duration of 0 or written as "1e3", -o or --retry-for without a value, a
// --retry-for of 0, --retry-for together with --no-retry, --no-retry on room, and --retry-for on
// live.
TEST_F(RunCliOnSite, PlayOptionsThatDoNotFitAreUsageErrors) {
  const std::vector<std::string> cases[] = {
      {"room", "1", "--url", "--play"},
      {"room", "1", "--player", "mpv"},
      {"room", "1", "--json", "--url"},
      {"categories", "--quality", "best"},
      {"live", "1", "--url"},
      {"room", "1", "--duration", "5"},
      {"record", "1"},
      {"record", "1", "-o", "x.flv", "--json"},
      {"record", "1", "-o", "x.flv", "--duration", "0"},
      {"record", "1", "-o", "x.flv", "--duration", "1e3"},
      {"record", "1", "-o"},
      {"record", "1", "-o", "x.flv", "--retry-for", "0"},
      {"record", "1", "-o", "x.flv", "--retry-for"},
      {"record", "1", "-o", "x.flv", "--retry-for", "5", "--no-retry"},
      {"room", "1", "--no-retry"},
      {"live", "1", "--retry-for", "5"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const CliRun run = Cli(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("usage: quillane-cli"), std::string::npos) << run.err;
  }
  EXPECT_EQ(RequestedTargets(), std::vector<std::string>{});
}

// A stand-in player: writes its arguments, one a line, into a file and exits with a status.
class StandInPlayer {
 public:
  // Creates its own folder, and the destructor deletes that folder with the scripts and the
  // arguments file in it.
  StandInPlayer() {
    dir_ = support::TestFolder("stand_in_player_");
    std::filesystem::create_directories(dir_);
  }
  ~StandInPlayer() { std::filesystem::remove_all(dir_); }

  // Makes `name` in the folder; it exits with `status`.
  std::string Make(const std::string& name, int status) {
    const std::filesystem::path path = dir_ / name;
    std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                        << Arguments() << "'\nexit " << status << "\n";
    chmod(path.c_str(), 0755);
    return path.string();
  }

  std::string Folder() const { return dir_.string(); }
  std::string Arguments() const { return (dir_ / "arguments").string(); }
  // The whole arguments file, or "" if no player has run since the file was last removed.
  std::string Written() const {
    std::ifstream in(Arguments());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::filesystem::path dir_;
};

TEST_F(RunCliOnSite, PlayHandsTheChosenAddressToAPlayerAndWaits) {
  StandInPlayer player;
  const std::string base = Base("100100");
  CliContext context;
  // Players are looked up only in this folder, so the script named mpv is the default player
  // found, and nothing outside the folder is.
  context.path = player.Folder();
  player.Make("mpv", 0);
  // The file name contains a space, so the full path is returned for quoting on the command line.
  const std::string failing = player.Make("failing player", 3);

  // The first default player on the path, the address last.
  CliRun run = Cli({"room", "100100", "--play", "--quality", "超清"}, context);
  // The player gets a single argument, the address of the chosen row (ratio 2000), and the run
  // waits for it to exit with 0.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(player.Written(), base + "&ratio=2000\n");

  // A named player's command line, split as a shell would split it, never run by one.
  std::filesystem::remove(player.Arguments());
  // Split into words: "mpv", then "--title", then "two words" from the quotes, then "$HOME;id"
  // kept as written. The chosen address is added after them, and the player script writes all but
  // the first word.
  run = Cli({"--play", "--player", "mpv --title 'two words' $HOME;id", "room", "100100"}, context);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(player.Written(), "--title\ntwo words\n$HOME;id\n" + base + "\n");

  // A player that ends otherwise, or none at all.
  run = Cli({"room", "100100", "--play", "--player", "'" + failing + "'"}, context);
  // The quotes keep the path with its space as a single word. A player that exits with a nonzero
  // status gives status 6, and the message names the player's exit code.
  EXPECT_EQ(run.status, 6);
  EXPECT_EQ(run.err, "quillane-cli: the player exited with 3\n");
  // A name that cannot be found on the search path also gives status 6, with the name in quotes.
  run = Cli({"room", "100100", "--play", "--player", "no-such-player"}, context);
  EXPECT_EQ(run.status, 6);
  EXPECT_EQ(run.err, "quillane-cli: the player did not run: \"no-such-player\" was not found\n");
  // The search path now points at a folder that does not exist, so none of the three default
  // players is found.
  context.path = player.Folder() + "/nothing-here";
  run = Cli({"room", "100100", "--play"}, context);
  EXPECT_EQ(run.status, 6);
  EXPECT_EQ(run.err, "quillane-cli: no player found (mpv, vlc, ffplay); name one with --player\n");
}

// The page's only stream is joined from its parts as flv url, "/", stream name, ".", suffix, "?"
// and anti-code, giving the file: address that the message quotes. That address is rejected with
// status 6 before any player is started.
TEST_F(RunCliOnSite, OnlyHttpAddressesGoToAPlayer) {
  StandInPlayer player;
  CliContext context;
  context.path = player.Folder();
  player.Make("mpv", 0);
  support::ServePage("/local",
                     "<script>var hyPlayerConfig = {\"stream\":{\"data\":[{"
                     "\"gameStreamInfoList\":[{\"sCdnType\":\"AL\",\"sFlvUrl\":"
                     "\"file:///etc\",\"sStreamName\":\"passwd\",\"sFlvUrlSuffix\":"
                     "\"x\",\"sFlvAntiCode\":\"\"}]}],\"vMultiStreamInfo\":[{"
                     "\"sDisplayName\":\"q\"}]}};</script>");
  const CliRun run = Cli({"room", "local", "--play"}, context);
  EXPECT_EQ(run.status, 6);
  EXPECT_EQ(run.err,
            "quillane-cli: only an http or https address goes to a player, not "
            "\"file:///etc/passwd.x?\"\n");
  // No arguments file exists, so the script was never run.
  EXPECT_FALSE(std::filesystem::exists(player.Arguments())) << "the player never ran";
}

}  // namespace
}  // namespace quillane
