/*
 * Serves an invented directory of live categories: a fixed category table, a page listing them and
 * a paged JSON list of live rooms. Each room is computed from its category and index alone, so the
 * same number always gives the same room. ListedRoom turns a room number back into that room.
 * DirectoryResponse sends /g to the page and live-list queries to the JSON list.
 */
#include "DirectoryPages.h"

#include <charconv>

#include "JsEscape.h"

namespace quillane::demo {
namespace {

const std::vector<std::string>& NickStems() {
  static const std::vector<std::string> stems = {"阿杰", "小鱼", "老王", "星河", "糖糖",
                                                 "大熊", "子墨", "橘猫", "阿飞", "北北"};
  return stems;
}

const std::vector<std::string>& NickEndings() {
  static const std::vector<std::string> endings = {"游戏", "解说", "电台", "日常", "频道"};
  return endings;
}

const std::vector<std::string>& Titles() {
  static const std::vector<std::string> titles = {"深夜开黑，上分冲冲冲", "技术教学，新手必看",
                                                  "娱乐整活，欢迎来玩",   "新人主播求关注",
                                                  "周末通宵，不见不散",   "陪你聊天到天亮"};
  return titles;
}

// from_chars stops at the first non-digit, so "12ab" gives 12; empty, non-numeric or overflowing
// text gives `fallback`.
int ToInt(std::string_view digits, int fallback) {
  int value = fallback;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return result.ec == std::errc() ? value : fallback;
}

// Categories keep their gid as text, so each one is parsed for the comparison; the first match
// wins.
const DemoCategory* FindCategory(int gid) {
  for (const DemoCategory& category : DemoCategories()) {
    if (ToInt(category.gid, -1) == gid) return &category;
  }
  return nullptr;
}

// Returns "8" followed by gid*1000+index padded to five digits: gid 1 with index 5 gives 1005 and
// so "801005"; gid 12 with index 3 gives "812003".
std::string RoomNumber(int gid, int index) {
  std::string number = std::to_string(gid * 1000 + index);
  return "8" + std::string(number.size() < 5 ? 5 - number.size() : 0, '0') + number;
}

// Each field is picked by modulo from its list or worked out from index and gid. Viewers for gid 1
// come to 98013 at index 0 and 49013 at index 1.
DemoRoom MakeListedRoom(const DemoCategory& category, int index) {
  const int gid = ToInt(category.gid, 0);
  DemoRoom room;
  room.number = RoomNumber(gid, index);
  room.state = "ON";
  room.streamer = NickStems()[static_cast<std::size_t>(index) % NickStems().size()] +
                  NickEndings()[static_cast<std::size_t>(index + gid) % NickEndings().size()];
  room.title = Titles()[static_cast<std::size_t>(index * 7 + gid) % Titles().size()];
  room.category = category.name;
  room.viewers = 98000 / (index + 1) + gid * 13;
  return room;
}

// The entry forms vary the markup: OtherLinkClass changes the link class, LineBreakInValue puts a
// newline inside the href, and TouchingTags drops the whitespace between the item and its link.
std::string CategoryEntry(const DemoCategory& category, int position) {
  const std::string image = "//img.example.com/game/" + category.gid + "-MS.jpg";
  const std::string linkClass =
      category.form == EntryForm::OtherLinkClass ? "pic clickstat" : "pic new-clickstat";
  const std::string href = category.form == EntryForm::LineBreakInValue
                               ? "/g/" + category.gid + "\n?tag=new"
                               : "/g/" + category.gid;
  const std::string between = category.form == EntryForm::TouchingTags ? "" : "\n    ";
  return "  <li class=\"game-list-item\" gid=\"" + category.gid + "\">" + between +
         "<a target=\"_blank\" href=\"" + href + "\" class=\"" + linkClass +
         "\" "
         "report='{\"eid\":\"click/position\",\"position\":\"gameList/gameCard/" +
         std::to_string(position) + "\",\"game_id\":\"" + category.gid +
         "\"}'>\n"
         "      <img class=\"pic-img\" data-original=\"" +
         image +
         "\" src=\"//img.example.com/game/default.png\" "
         "onerror=\"this.onerror=null;this.src='//img.example.com/game/default.png';\" alt=\"" +
         category.name + "\" title=\"" + category.name +
         "\" width=\"138\" height=\"184\">\n"
         "      <p class=\"title\">" +
         category.name +
         "</p>\n"
         "    </a>\n"
         "  </li>\n";
}

// Names, nick, title and screenshot URL are escaped; gid and room number go in as they are, and
// totalCount is quoted as a string.
std::string RoomJson(const DemoRoom& room, const DemoCategory& category) {
  return "{\"gid\":\"" + category.gid + "\",\"gameFullName\":\"" + JsEscape(category.name) +
         "\",\"nick\":\"" + JsEscape(room.streamer) + "\",\"introduction\":\"" +
         JsEscape(room.title) + "\",\"totalCount\":\"" + std::to_string(room.viewers) +
         "\",\"profileRoom\":\"" + room.number + "\",\"screenshot\":\"" +
         JsEscape("https://img.example.com/shot/" + room.number + ".jpg") + "\"}";
}

}  // namespace

const std::vector<DemoCategory>& DemoCategories() {
  // Each entry holds gid text, name, live-room count and an optional entry form; "4" lists no live
  // rooms.
  static const std::vector<DemoCategory> categories = {
      {"1", "竞技游戏", 45}, {"2", "手机游戏", 20},
      {"3", "单机游戏", 7},  {"11", "棋牌", 9, EntryForm::OtherLinkClass},
      {"4", "户外", 0},      {"12", "体育", 9, EntryForm::LineBreakInValue},
      {"5", "娱乐", 63},     {"13", "科技", 9, EntryForm::TouchingTags},
      {"6", "美食", 3},      {"7", "K-POP 한류 🎵", 12},
  };
  return categories;
}

std::string CategoryPage() {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>全部分类 - 示例直播</title>\n</head>\n<body>\n"
      "<header class=\"top-bar\"><a class=\"logo\" href=\"/\">示例直播</a></header>\n"
      "<main class=\"categories\">\n<h1>全部分类</h1>\n"
      "<ul class=\"game-list clearfix\" id=\"js-game-list\">\n";
  int position = 1;
  for (const DemoCategory& category : DemoCategories())
    page += CategoryEntry(category, position++);
  page += "</ul>\n<h2>为你推荐</h2>\n<ul class=\"game-list recommend\">\n";
  // The recommended "99" entry is not in the table, so FindCategory never finds it and its live
  // list comes back empty.
  page += CategoryEntry({"99", "推荐专区", 0}, 1);
  page +=
      "</ul>\n</main>\n<footer>示例直播 · 本地演示站点 · 所有页面内容均为虚构</footer>\n"
      "</body>\n</html>\n";
  return page;
}

std::string LiveListResponse(std::string_view gameId, std::string_view page) {
  // Non-numeric page text counts as page 1.
  int requested = ToInt(page, 1);
  const DemoCategory* category = FindCategory(ToInt(gameId, -1));
  const int rooms = category ? category->liveRooms : 0;
  // Pages are rounded up; a page past the end is clamped to the last one. An unknown category has
  // 0 rooms and 0 pages, so nothing is clamped and the list stays empty.
  const int totalPages = (rooms + kLiveListPageSize - 1) / kLiveListPageSize;
  if (totalPages > 0 && requested > totalPages) requested = totalPages;
  // An even gameId gives page and totalPage as quoted strings, so gameId 2 returns "page":"1"; an
  // odd or unparseable one gives bare numbers.
  const bool asStrings = ToInt(gameId, 1) % 2 == 0;
  auto counter = [asStrings](int value) {
    return asStrings ? "\"" + std::to_string(value) + "\"" : std::to_string(value);
  };
  std::string datas;
  if (category != nullptr && requested >= 1) {
    // The first index is computed in long to keep the product from overflowing int.
    const long first = static_cast<long>(requested - 1) * kLiveListPageSize;
    for (long i = first; i < rooms && i < first + kLiveListPageSize; ++i) {
      if (!datas.empty()) datas += ",";
      datas += RoomJson(MakeListedRoom(*category, static_cast<int>(i)), *category);
    }
  }
  return "{\"status\":200,\"message\":\"\",\"data\":{\"page\":" + counter(requested) +
         ",\"pageSize\":" + std::to_string(kLiveListPageSize) +
         ",\"totalPage\":" + counter(totalPages) + ",\"totalCount\":" + std::to_string(rooms) +
         ",\"datas\":[" + datas + "],\"time\":1765500000}}";
}

// Reverses RoomNumber: "801005" gives code 1005, that is gid 1 and index 5, and the room is
// accepted only if 5 is below that category's live-room count.
std::optional<DemoRoom> ListedRoom(std::string_view number) {
  if (number.size() != 6 || number[0] != '8') return std::nullopt;
  const int code = ToInt(number.substr(1), -1);
  if (code < 0) return std::nullopt;
  const DemoCategory* category = FindCategory(code / 1000);
  if (category == nullptr || code % 1000 >= category->liveRooms) return std::nullopt;
  return MakeListedRoom(*category, code % 1000);
}

DemoResponse DirectoryResponse(const DemoRequest& request) {
  if (request.Path() == "/g") return HtmlResponse(200, CategoryPage());
  const std::string query = request.Query();
  // Anything but /g needs both m=LiveList and do=getLiveListByPage, or it gets a 404 page.
  if (QueryValue(query, "m") != "LiveList" || QueryValue(query, "do") != "getLiveListByPage")
    return HtmlResponse(404, NotFoundPage(request.target));
  DemoResponse response;
  response.headerLines = {"Content-Type: application/json; charset=utf-8"};
  const std::string gameId = QueryValue(query, "gameId");
  // This gameId gets a fixed, indented body with escaped characters instead of the generated list.
  if (gameId == kPrettyPrintedGameId) {
    response.body =
        "{\n  \"status\": 200,\n  \"data\": {\n    \"page\": 1,\n    \"totalPage\": 1,\n"
        "    \"datas\": [{\"nick\": \"\\u8c03\\u8bd5\", \"profileRoom\": \"100100\"}]\n"
        "  }\n}\n";
    return response;
  }
  response.body = LiveListResponse(gameId, QueryValue(query, "page"));
  return response;
}

}  // namespace quillane::demo
