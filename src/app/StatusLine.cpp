/*
 * Builds the code page 936 texts of the window's status line from the work's state and result.
 * BusyStatus describes a request while it runs. DoneStatus sends each kind of result to RoomText,
 * CategoryText or LivePageText and appends ElapsedText. Each of those three reports a transport
 * failure first through FailureText, then a read problem, then what was found, with CapNote's
 * row-cap note. The remaining functions return fixed texts or add only a player's name.
 */
#include "app/StatusLine.h"

#include <string>

#include "app/Overloaded.h"
#include "room/RoomStreamResolver.h"
#include "script/JsonLimits.h"
#include "script/ListLimits.h"
#include "text/CodePage.h"
#include "text/Literals.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

// One fixed text per kind of transport failure; Other, and any kind the switch does not name,
// falls through to the general 下载失败.
Text FailureText(const FetchFailure& failure) {
  switch (failure.kind) {
    case FailureKind::Unresolved:
      return Cp936("找不到服务器");
    case FailureKind::Refused:
      return Cp936("无法连接");
    case FailureKind::Timeout:
      return Cp936("超时");
    case FailureKind::Tls:
      return Cp936("证书不受信任或加密连接失败");
    case FailureKind::Redirects:
      return Cp936("重定向过多");
    case FailureKind::TooLarge:
      return Cp936("响应过大");
    case FailureKind::BadInput:
      return Cp936("房间号含有控制字符");
    case FailureKind::HttpStatus: {
      // The reason is "HTTP 404": the status is what follows the blank.
      const std::size_t blank = failure.reason.rfind(' ');
      // From "HTTP 404" the status is "404"; a reason with no blank leaves the status empty, so
      // the text ends after 服务器返回.
      const Text status = blank == std::string::npos ? Text() : failure.reason.substr(blank + 1);
      return Cp936("服务器返回 ") + status;
    }
    case FailureKind::Other:
      break;
  }
  return Cp936("下载失败");
}

// Why the JSON text `what` was not read: the parser's limit it passed, else `unreadable`.
Text UnreadJson(const Text& what, JsonParseProblem problem, const Text& unreadable) {
  switch (problem) {
    case JsonParseProblem::TooLong:
      return what + Cp936("超过 JSON 文本的 ") + text::IntegerToText(json::kMaxTextMiB) +
             Cp936(" MiB 上限");
    case JsonParseProblem::TooDeep:
      return what + Cp936("嵌套超过 JSON 文本的 ") + text::IntegerToText(json::kMaxNestingDepth) +
             Cp936(" 层上限");
    // Neither of these names a limit, so the caller's own wording is returned.
    case JsonParseProblem::None:
    case JsonParseProblem::NoValue:
      break;
  }
  return unreadable;
}

// Past the row cap: says that only the first rows are listed.
Text CapNote(bool capped) {
  // A list under the cap adds nothing, so the count text before it is left as it was.
  if (!capped) return {};
  return Cp936("，只列出前 ") + text::IntegerToText(kMaxListEntries) + Cp936(" 个");
}

// A failed download is reported before any read problem, and the outcome is looked at only when
// the page was read: replaying and offline rooms get their own text, and only a room with streams
// reports its row count, e.g. "3 个画质".
Text RoomText(const RoomResult& result) {
  if (result.failure) return FailureText(*result.failure);
  switch (result.readProblem) {
    case RoomReadProblem::NoPlayerConfig:
      return Cp936("页面中没有播放器配置");
    case RoomReadProblem::ConfigDoesNotParse:
      return UnreadJson(Cp936("播放器配置"), result.configProblem, Cp936("播放器配置无法解析"));
    case RoomReadProblem::None:
      break;
  }
  switch (result.outcome) {
    case BroadcastOutcome::Replaying:
      return Cp936("房间重播中");
    case BroadcastOutcome::Offline:
      return Cp936("房间未开播");
    case BroadcastOutcome::Streams:
      break;
  }
  return text::IntegerToText(static_cast<std::int64_t>(result.rows.size())) + Cp936(" 个画质") +
         CapNote(result.capped);
}

Text CategoryText(const CategoryResult& result) {
  if (result.failure) return FailureText(*result.failure);
  // Every category read problem gets this one text.
  if (result.readProblem != CategoryReadProblem::None) return Cp936("分类页中没有分类");
  return Cp936("共 ") + text::IntegerToText(static_cast<std::int64_t>(result.categories.size())) +
         Cp936(" 个分类") + CapNote(result.capped);
}

Text LivePageText(const LiveListResult& page) {
  if (page.failure) return FailureText(*page.failure);
  // Only NotJson is reported here; any other read problem falls through to the page line.
  if (page.readProblem == LiveListReadProblem::NotJson)
    return UnreadJson(Cp936("直播列表"), page.jsonProblem, Cp936("直播列表不是 JSON"));
  // For page 2 of 7 with 120 rooms this gives "第 2/7 页，120 个房间".
  return Cp936("第 ") + text::IntegerToText(page.currentPage) + "/" +
         text::IntegerToText(page.totalPages) + Cp936(" 页，") +
         text::IntegerToText(static_cast<std::int64_t>(page.rooms.size())) + Cp936(" 个房间") +
         CapNote(page.capped);
}

}  // namespace

Text StartStatus(const Text& origin, const std::string& settingsProblem) {
  const Text site = Cp936("站点 ") + origin;
  // With no settings problem the line is only the site; otherwise the problem, converted from
  // UTF-8, comes first.
  if (settingsProblem.empty()) return site;
  return Cp936("设置文件未使用（") + Utf8ToGbk(settingsProblem) + Cp936("）；") + site;
}

Text BusyStatus(const NetworkWork& work) {
  return std::visit(Overloaded{
                        [](const RoomWork& room) {
                          return Cp936("正在获取房间 ") + RoomToAsk(room.roomText) + Cp936("…");
                        },
                        [](const CategoryWork&) { return Cp936("正在获取分类…"); },
                        [](const LivePageWork& page) {
                          return Cp936("正在获取第 ") + text::IntegerToText(page.page) +
                                 Cp936(" 页…");
                        },
                    },
                    work);
}

Text DoneStatus(const WorkResult& result, std::chrono::milliseconds elapsed) {
  const Text found =
      std::visit(Overloaded{
                     [](const RoomResult& room) { return RoomText(room); },
                     [](const CategoryResult& categories) { return CategoryText(categories); },
                     [](const LivePageOutcome& page) { return LivePageText(page.page); },
                 },
                 result);
  // The elapsed time follows every result, failures included.
  return found + ElapsedText(elapsed);
}

Text CancelledStatus(std::chrono::milliseconds elapsed) {
  return Cp936("已取消") + ElapsedText(elapsed);
}

Text NoPlayerStatus() {
  return Cp936("未找到播放器（mpv、vlc、ffplay）");
}

Text NotPlayableStatus() {
  return Cp936("只有 http 或 https 地址能交给播放器");
}

Text PlayerFailedStatus(const Text& player) {
  return Cp936("无法启动播放器 ") + player;
}

Text PlayingStatus(const Text& player) {
  return Cp936("已交给播放器 ") + player;
}

Text ElapsedText(std::chrono::milliseconds elapsed) {
  // Rounds to the nearest hundredth of a second, and a negative time counts as 0. For example, 214
  // ms gives (214 + 5) / 10 = 21 centiseconds, shown as "0.21". 1005 ms gives 101, whose fraction
  // 1 is padded to "01" for "1.01".
  const std::int64_t centiseconds = (std::max<std::int64_t>(elapsed.count(), 0) + 5) / 10;
  std::string fraction = std::to_string(centiseconds % 100);
  if (fraction.size() < 2) fraction.insert(0, "0");
  return Cp936("（") + text::IntegerToText(centiseconds / 100) + "." + fraction + Cp936(" 秒）");
}

}  // namespace quillane
