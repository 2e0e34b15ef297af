// Answers that pass one of the readers' limits (the JSON text limit, the nesting limit, the row
// cap), as both front ends tell them: the console's exit status and its line on stderr, and the
// window's status line. Each names the limit it passed.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/NetworkWork.h"
#include "app/StatusLine.h"
#include "cli/RunCli.h"
#include "support/HostilePages.h"
#include "support/LocalSite.h"
#include "support/ServedPages.h"
#include "text/Literals.h"

namespace quillane {
namespace {

namespace hostile = support;

class ReadLimitReason : public support::LocalSiteTest {};

// A JSON text just past the 4 MiB a text may be: one long string member.
std::string LongText(const std::string& name) {
  return "{\"" + name + "\":\"" + std::string((4u << 20) + 16, 'x') + "\"}";
}

TEST_F(ReadLimitReason, EachLimitIsNamedByBothFrontEnds) {
  struct Case {
    const char* name;
    std::string path;  // where the answer is served
    std::string body;
    std::vector<std::string> command;
    NetworkWork work;     // the same lookup as the window runs it
    int status;           // the console's exit status
    std::string errLine;  // the console's line on stderr
    const char* shown;    // the window's status line, before the elapsed time
  };
  const std::string prefix = "quillane-cli: ";
  const std::vector<Case> cases = {
      {"a player configuration past the text limit",
       "/r",
       hostile::RoomPageWith(LongText("stream")),
       {"room", "r"},
       RoomWork{"r"},
       4,
       prefix + "the player configuration in the room page is larger than the 4 MiB a JSON text "
                "may be",
       "播放器配置超过 JSON 文本的 4 MiB 上限"},
      {"a player configuration nested too deep",
       "/r",
       hostile::RoomPageWith(hostile::NestedObjects(600)),
       {"room", "r"},
       RoomWork{"r"},
       4,
       prefix + "the player configuration in the room page nests deeper than the 512 levels a "
                "JSON text may",
       "播放器配置嵌套超过 JSON 文本的 512 层上限"},
      {"a live list past the text limit",
       "/cache.php",
       LongText("data"),
       {"live", "1"},
       LivePageWork{1, 1, {}},
       4,
       prefix + "the live list is larger than the 4 MiB a JSON text may be",
       "直播列表超过 JSON 文本的 4 MiB 上限"},
      {"a live list nested too deep",
       "/cache.php",
       hostile::NestedArrays(600),
       {"live", "1"},
       LivePageWork{1, 1, {}},
       4,
       prefix + "the live list nests deeper than the 512 levels a JSON text may",
       "直播列表嵌套超过 JSON 文本的 512 层上限"},
      {"more qualities than the row cap",
       "/r",
       hostile::RoomPageWith(hostile::ConfigWithVariants(hostile::ManyVariants(10001, true))),
       {"room", "r"},
       RoomWork{"r"},
       0,
       prefix + "only the first 10000 qualities are listed (the row cap)",
       "10000 个画质，只列出前 10000 个"},
      {"more categories than the row cap",
       "/g",
       hostile::SoundThenNearMatchLine(10001, 0),
       {"categories"},
       CategoryWork{},
       0,
       prefix + "only the first 10000 categories are listed (the row cap)",
       "共 10000 个分类，只列出前 10000 个"},
      {"more rooms than the row cap",
       "/cache.php",
       hostile::LiveListWithRooms(10001, true),
       {"live", "1"},
       LivePageWork{1, 1, {}},
       0,
       prefix + "only the first 10000 rooms are listed (the row cap)",
       "第 1/1 页，10000 个房间，只列出前 10000 个"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    support::ServePage(c.path, c.body);
    std::vector<std::string> args = {"--site", site().Origin(), "--ca-file", site().CaFile()};
    args.insert(args.end(), c.command.begin(), c.command.end());
    std::ostringstream out, err;
    EXPECT_EQ(RunCli(args, out, err), c.status);
    EXPECT_EQ(err.str(), c.errLine + "\n");
    EXPECT_EQ(out.str().empty(), c.status != 0);

    const std::chrono::milliseconds elapsed(0);
    EXPECT_EQ(DoneStatus(RunWork(Settings(), c.work), elapsed),
              Cp936(c.shown) + ElapsedText(elapsed));
  }
}

}  // namespace
}  // namespace quillane
