/*
 * Builds the local site's HTML pages as strings: the home page, room pages, not-found and error
 * pages, and a room page padded to one mebibyte. Rooms come from the fixed DemoRooms list first,
 * then from ListedRoom and EdgeCaseRoom through SiteRoom. Every page is PageHead, a body and
 * PageFoot. A room page adds a JSON data script and filler, plus the player configuration when the
 * room is live. PageForPath maps a request path to a status and one of these pages.
 */
#include "SiteContent.h"

#include "DirectoryPages.h"
#include "PageFiller.h"
#include "PlayerConfig.h"

namespace quillane::demo {
namespace {

// Text from a request must not become markup.
std::string EscapeHtml(std::string_view text) {
  // Escapes the five characters that can end a text or a quoted attribute value. Every other byte
  // is copied unchanged, so UTF-8 text stays intact.
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// Text inside a JSON string of the page data (the rooms' own texts hold no quotes).
std::string EscapeJson(std::string_view text) {
  // Only quotes and backslashes are escaped; control characters pass through unchanged.
  std::string escaped;
  for (const char c : text) {
    if (c == '"' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::string PageHead(std::string_view title) {
  return "<!DOCTYPE html>\n"
         "<html lang=\"zh-CN\">\n"
         "<head>\n"
         "<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>" +
         EscapeHtml(title) +
         " - 示例直播</title>\n"
         "<link rel=\"stylesheet\" href=\"/static/site.css\">\n"
         "</head>\n"
         "<body>\n"
         "<header class=\"top-bar\">\n"
         "  <a class=\"logo\" href=\"/\">示例直播</a>\n"
         "  <nav><a href=\"/\">首页</a> <a href=\"/g\">分类</a> <a href=\"/\">排行榜</a></nav>\n"
         "  <form class=\"search\" action=\"/\"><input name=\"q\" "
         "placeholder=\"搜索主播、房间号\"></form>\n"
         "</header>\n";
}

std::string PageFoot() {
  return "<footer class=\"site-foot\">\n"
         "  <p>示例直播 · 本地演示站点 · 所有页面内容均为虚构</p>\n"
         "</footer>\n"
         "</body>\n"
         "</html>\n";
}

std::string ViewerText(int viewers) {
  // 1284000 gives 128 and 4000 / 1000 = 4, so "128.4万". 35210 gives "3.5万". The tenth is
  // truncated, not rounded, and counts under 10000 are printed whole.
  if (viewers >= 10000) {
    return std::to_string(viewers / 10000) + "." + std::to_string(viewers % 10000 / 1000) + "万";
  }
  return std::to_string(viewers);
}

std::string StatusBadge(const DemoRoom& room) {
  // A room without a state is under maintenance. Any state other than ON or REPLAY, including
  // "OFF", shows as not live.
  if (!room.state) return "<span class=\"badge badge-maintain\">维护中</span>";
  if (*room.state == "ON") return "<span class=\"badge badge-live\">直播中</span>";
  if (*room.state == "REPLAY") return "<span class=\"badge badge-replay\">重播</span>";
  return "<span class=\"badge badge-off\">未开播</span>";
}

// The page data script: the room's facts, and its broadcast state where the room has one.
std::string RoomDataScript(const DemoRoom& room) {
  // The state key is left out when the room has none. viewerCount is written as a bare number.
  std::string data = "{\"roomId\":\"" + EscapeJson(room.number) + "\",";
  if (room.state) data += "\"state\":\"" + EscapeJson(*room.state) + "\",";
  data += "\"hostName\":\"" + EscapeJson(room.streamer) + "\",\"roomTitle\":\"" +
          EscapeJson(room.title) + "\",\"category\":\"" + EscapeJson(room.category) +
          "\",\"viewerCount\":" + std::to_string(room.viewers) + "}";
  return "<script>\n"
         "window.roomInfo = " +
         data +
         ";\n"
         "</script>\n";
}

}  // namespace

const std::vector<DemoRoom>& DemoRooms() {
  // A function-local static, built once and kept for the program's life, so the pointers FindRoom
  // returns stay valid.
  static const std::vector<DemoRoom> rooms = {
      {"lpl", "ON", "联赛官方频道", "职业联赛春季赛 常规赛第三周", "竞技游戏", 1284000},
      {"100100", "ON", "阿杰游戏", "深夜开黑，上分冲冲冲", "手机游戏", 35210},
      {"200200", "REPLAY", "小鱼解说", "精彩回放：昨晚总决赛第五局", "竞技游戏", 8620},
      {"300300", "OFF", "老王钓鱼", "周末野钓直播，下次见", "户外", 0},
      {"400400", std::nullopt, "星河电台", "房间维护中，敬请期待", "娱乐", 0},
  };
  return rooms;
}

const DemoRoom* FindRoom(std::string_view number) {
  for (const DemoRoom& room : DemoRooms()) {
    if (room.number == number) return &room;
  }
  return nullptr;
}

std::optional<DemoRoom> SiteRoom(std::string_view number) {
  // DemoRooms is searched first, so a fixed room wins over a listed or edge-case room with the
  // same text.
  if (const DemoRoom* room = FindRoom(number)) return *room;
  if (auto listed = ListedRoom(number)) return listed;
  return EdgeCaseRoom(number);
}

bool ListsStreams(const DemoRoom& room) {
  // An empty optional never equals "ON", so a room under maintenance gets no player configuration.
  return room.state == "ON";
}

std::string RoomPage(const DemoRoom& room, std::string_view origin) {
  std::string page = PageHead(room.streamer + "的直播间");
  page += "<main class=\"room\" data-room=\"" + EscapeHtml(room.number) +
          "\">\n"
          "  <section class=\"room-head\">\n"
          "    <h1>" +
          EscapeHtml(room.title) +
          "</h1>\n"
          "    <p class=\"host\">主播：" +
          EscapeHtml(room.streamer) + " · 房间号 " + EscapeHtml(room.number) + " · 分类 " +
          EscapeHtml(room.category) +
          "</p>\n"
          "    <p class=\"status\">" +
          StatusBadge(room) + " <span class=\"viewers\">" + ViewerText(room.viewers) +
          " 人观看</span></p>\n"
          "  </section>\n"
          "  <section class=\"player\" id=\"player-box\">\n"
          "    <div class=\"player-poster\">播放器加载中…</div>\n"
          "  </section>\n"
          "  <section class=\"chat\">\n"
          "    <h2>弹幕</h2>\n"
          "    <ul class=\"chat-list\">\n"
          "      <li><b>路过的观众</b>：主播晚上好！</li>\n"
          "      <li><b>老粉丝</b>：来了来了</li>\n"
          "    </ul>\n"
          "  </section>\n"
          "</main>\n";
  page += RoomDataScript(room);
  page += RoomPageFiller(room);
  if (ListsStreams(room)) page += PlayerConfigScript(room, origin);
  page += PageFoot();
  return page;
}

std::string RoomPage(std::string_view roomText, std::string_view origin) {
  // This overload only finds rooms in DemoRooms, not the ones SiteRoom adds.
  if (const DemoRoom* room = FindRoom(roomText)) return RoomPage(*room, origin);
  return NotFoundPage(roomText);
}

std::string NotFoundPage(std::string_view roomText) {
  return PageHead("房间不存在") +
         "<main class=\"not-found\">\n"
         "  <h1>房间不存在</h1>\n"
         "  <p>没有找到房间 “" +
         EscapeHtml(roomText) +
         "”，请检查房间号后重试。</p>\n"
         "  <p><a href=\"/\">返回首页</a></p>\n"
         "</main>\n" +
         PageFoot();
}

namespace {

std::string RoomListItem(const DemoRoom& room) {
  return "    <li><a href=\"/" + EscapeHtml(room.number) + "\">" + EscapeHtml(room.title) +
         "</a> <span class=\"host\">" + EscapeHtml(room.streamer) + "</span> " + StatusBadge(room) +
         "</li>\n";
}

}  // namespace

std::string HomePage(const std::vector<DemoRoom>& scriptedRooms) {
  std::string page = PageHead("首页");
  page += "<main class=\"home\">\n  <h1>正在直播</h1>\n  <ul class=\"room-list\">\n";
  for (const DemoRoom& room : DemoRooms())
    page += RoomListItem(room);
  page += "  </ul>\n";
  // The scripted section appears only when there is at least one scripted room.
  if (!scriptedRooms.empty()) {
    page += "  <h2>演示房间：按时开播下播、断流、卡顿、地址过期</h2>\n  <ul class=\"room-list\">\n";
    for (const DemoRoom& room : scriptedRooms)
      page += RoomListItem(room);
    page += "  </ul>\n";
  }
  page += "</main>\n";
  page += PageFoot();
  return page;
}

std::string ErrorPage(int status) {
  const std::string code = std::to_string(status);
  return PageHead("出错了 " + code) +
         "<main class=\"error\">\n"
         "  <h1>出错了（" +
         code +
         "）</h1>\n"
         "  <p>服务器无法处理这个请求。</p>\n"
         "</main>\n" +
         PageFoot();
}

std::string OneMebibyteRoomPage(std::string_view origin) {
  // Room 100100 is live, so its page includes the player configuration whose script tag marks
  // where the padding goes.
  std::string page = RoomPage(*FindRoom("100100"), origin);
  const std::size_t player = page.find("<script data-fixed");
  std::string padding;
  const std::string line =
      "<li class=\"rec-item\"><a href=\"/700001\" "
      "title=\"今晚不下播\"><span>主播</span></a></li>\r\n";
  // Adds whole lines until the page reaches at least 1048576 bytes, so it can pass that size by
  // less than one line.
  while (page.size() + padding.size() < (std::size_t{1} << 20))
    padding += line;
  page.insert(player, padding);
  return page;
}

DemoResponse PageForPath(std::string_view path, std::string_view origin) {
  if (path == "/") return HtmlResponse(200, HomePage());
  if (path == "/bench-1mib") return HtmlResponse(200, OneMebibyteRoomPage(origin));
  // Only a single path segment, such as "/600100", is taken as a room text. "/a/b" falls through
  // to a 404 that quotes the whole path.
  if (path.size() > 1 && path.front() == '/' && path.find('/', 1) == std::string_view::npos) {
    const std::string_view roomText = path.substr(1);
    if (const auto room = SiteRoom(roomText)) return HtmlResponse(200, RoomPage(*room, origin));
    return HtmlResponse(404, NotFoundPage(roomText));
  }
  return HtmlResponse(404, NotFoundPage(path));
}

}  // namespace quillane::demo
