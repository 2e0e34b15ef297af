// The status line's texts: what runs, what the last step found, why it failed, each ending with
// the time it took.

#include <gtest/gtest.h>

#include "app/StatusLine.h"
#include "text/CodePage.h"

namespace quillane {
namespace {

using std::chrono::milliseconds;

// Turns the program's code page 936 text into UTF-8, so the expected texts can be written as UTF-8
// literals.
std::string Utf8(const Text& text) {
  return GbkToUtf8(text);
}

// Fills in the given number of identical rows; only their count reaches the status text.
RoomResult RoomWith(int rows) {
  RoomResult result;
  for (int i = 0; i < rows; ++i)
    result.rows.push_back({"q", "https://a.example/x.flv"});
  return result;
}

// readProblem is set as well. Each case then checks that the fetch failure, not the read problem,
// is what the text names.
RoomResult FailedRoom(FailureKind kind, std::string reason = "libcurl's words") {
  RoomResult result;
  result.failure = FetchFailure{kind, std::move(reason)};
  result.readProblem = RoomReadProblem::NoPlayerConfig;  // what an empty page reads as
  return result;
}

// An empty room name is shown as "lpl". A live page shows only its page number, whatever the
// category and the optional text.
TEST(StatusLine, WhatRunsNow) {
  struct Case {
    NetworkWork work;
    std::string text;
  };
  const Case cases[] = {
      {RoomWork{"123"}, "正在获取房间 123…"},
      {RoomWork{""}, "正在获取房间 lpl…"},
      {CategoryWork{}, "正在获取分类…"},
      {LivePageWork{7, 2, std::nullopt}, "正在获取第 2 页…"},
      {LivePageWork{7, 1, Text("x")}, "正在获取第 1 页…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Utf8(BusyStatus(c.work)), c.text);
  }
}

TEST(StatusLine, WhatTheLastStepFoundOrWhyItFailed) {
  LiveListResult page;
  page.currentPage = 2;
  page.totalPages = 7;
  page.rooms.resize(120);
  CategoryResult categories;
  categories.categories.resize(12);
  RoomResult replaying;
  replaying.outcome = BroadcastOutcome::Replaying;
  RoomResult offline;
  offline.outcome = BroadcastOutcome::Offline;
  RoomResult noConfig;
  noConfig.readProblem = RoomReadProblem::NoPlayerConfig;
  RoomResult unparsable;
  unparsable.readProblem = RoomReadProblem::ConfigDoesNotParse;
  CategoryResult noCategories;
  noCategories.readProblem = CategoryReadProblem::NoEntries;
  CategoryResult noBlock;
  noBlock.readProblem = CategoryReadProblem::NoCategoryBlock;
  LiveListResult notJson;
  notJson.readProblem = LiveListReadProblem::NotJson;
  // An error page that could be read still names its status.
  RoomResult notFound = RoomWith(1);
  notFound.failure = FetchFailure{FailureKind::HttpStatus, "HTTP 404"};

  struct Case {
    std::string name;
    WorkResult result;
    std::string text;
  };
  // Cases cover each outcome, each FailureKind and each read problem. Both category read problems
  // give the same text.
  const Case cases[] = {
      {"rows", RoomWith(3), "3 个画质"},
      {"no variants", RoomWith(0), "0 个画质"},
      {"replaying", replaying, "房间重播中"},
      {"offline", offline, "房间未开播"},
      {"categories", categories, "共 12 个分类"},
      {"a page", LivePageOutcome{page, std::nullopt}, "第 2/7 页，120 个房间"},
      {"unresolved", FailedRoom(FailureKind::Unresolved), "找不到服务器"},
      {"refused", FailedRoom(FailureKind::Refused), "无法连接"},
      {"timeout", FailedRoom(FailureKind::Timeout), "超时"},
      {"tls", FailedRoom(FailureKind::Tls), "证书不受信任或加密连接失败"},
      {"redirects", FailedRoom(FailureKind::Redirects), "重定向过多"},
      {"too large", FailedRoom(FailureKind::TooLarge), "响应过大"},
      {"bad input", FailedRoom(FailureKind::BadInput), "房间号含有控制字符"},
      {"http status", notFound, "服务器返回 404"},
      {"http status 503", FailedRoom(FailureKind::HttpStatus, "HTTP 503"), "服务器返回 503"},
      {"other", FailedRoom(FailureKind::Other), "下载失败"},
      {"no configuration", noConfig, "页面中没有播放器配置"},
      {"configuration does not parse", unparsable, "播放器配置无法解析"},
      {"live list not JSON", LivePageOutcome{notJson, std::nullopt}, "直播列表不是 JSON"},
      {"category page without entries", noCategories, "分类页中没有分类"},
      {"category page without the list", noBlock, "分类页中没有分类"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every text ends with the elapsed time; 210 ms prints as 0.21.
    EXPECT_EQ(Utf8(DoneStatus(c.result, milliseconds(210))), c.text + "（0.21 秒）");
  }
}

// Rounds to the nearest hundredth of a second: 4 ms gives 0.00, 5 gives 0.01 and 999 gives 1.00. A
// negative time prints as 0.00.
TEST(StatusLine, ElapsedTimeHasTwoDecimals) {
  struct Case {
    long long ms;
    std::string text;
  };
  const Case cases[] = {
      {0, "（0.00 秒）"},   {4, "（0.00 秒）"},    {5, "（0.01 秒）"},      {210, "（0.21 秒）"},
      {999, "（1.00 秒）"}, {1234, "（1.23 秒）"}, {60000, "（60.00 秒）"}, {-30, "（0.00 秒）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    EXPECT_EQ(Utf8(ElapsedText(milliseconds(c.ms))), c.text);
  }
  // A cancelled step ends with the same elapsed suffix; 1500 ms prints as 1.50.
  EXPECT_EQ(Utf8(CancelledStatus(milliseconds(1500))), "已取消（1.50 秒）");
}

}  // namespace
}  // namespace quillane
