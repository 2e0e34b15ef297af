/*
 * Checks the parts of a web request. It covers the host it names against loopback listening,
 * changing methods against the page's origin, the framing and range of the body, and the JSON body
 * of an add request, whose room and quality are then checked as text. Each *Problem function gives
 * nullopt when its part passes and otherwise a message, carrying an HTTP status when it is a
 * Refusal.
 */
#include "web/RequestChecks.h"

#include <algorithm>
#include <cmath>

#include "script/JsonLiteralParser.h"
#include "script/JsonMembers.h"
#include "text/CodePage.h"
#include "text/TextOps.h"
#include "text/Utf8Character.h"
#include "web/ListenAddress.h"

namespace quillane {
namespace {

// Whether the text is well-formed UTF-8 without control characters (C0, DEL or C1).
bool PrintableUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Character character = Utf8CharacterAt(text, i);
    const char32_t code = character.code;
    // C1 codes 0x80..0x9F are refused along with C0 and DEL. A length of 0 marks bytes that are no
    // UTF-8 character, and those are refused too.
    if (character.length == 0 || code < 0x20 || (code >= 0x7f && code < 0xa0)) return false;
    i += character.length;
  }
  return true;
}

}  // namespace

bool LoopbackHost(std::string_view host, int port) {
  std::optional<ListenAddress> address = ParseListenAddress(host);
  if (!address) {
    // Without a port: only where the page is on the port a browser leaves out.
    if (port != 80) return false;
    address = ParseListenAddress(std::string(host) + ":80");
    if (!address) return false;
  }
  return address->port == port && IsLoopback(*address);
}

bool ChangingMethod(std::string_view method) {
  return method != "GET" && method != "HEAD" && method != "OPTIONS";
}

bool SameOriginChange(std::string_view method, std::string_view origin, std::string_view host,
                      std::string_view fetchSite) {
  if (!ChangingMethod(method)) return true;
  if (!origin.empty())
    return !host.empty() && text::ToLower(origin) == text::ToLower("http://" + std::string(host));
  // Without an origin, a missing fetchSite passes, as do "same-origin" and "none"; any other
  // value, such as "cross-site", refuses.
  return fetchSite.empty() || fetchSite == "same-origin" || fetchSite == "none";
}

std::optional<std::string> RoomProblem(std::string_view room) {
  if (room.empty()) return "没有填写房间号";
  if (room.size() > 64) return "房间号过长（最多 64 个字符）";
  const bool plain = std::all_of(room.begin(), room.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
  if (!plain) return "房间号只能包含字母、数字、下划线和连字符";
  return std::nullopt;
}

std::optional<std::string> QualityProblem(std::string_view quality) {
  if (quality.size() > 64) return "画质名称过长（最多 64 字节）";
  if (!PrintableUtf8(quality)) return "画质名称含有无效字符";
  return std::nullopt;
}

std::optional<Refusal> BodyProblem(bool readsBody, std::string_view contentLength,
                                   std::string_view transferEncoding,
                                   std::string_view contentEncoding) {
  // Any transfer encoding is refused with 411 before readsBody is looked at, so even a request
  // that reads no body fails.
  if (!transferEncoding.empty()) return Refusal{411, "请求正文须带 Content-Length，不能分块发送"};
  if (!contentEncoding.empty()) return Refusal{415, "不接受压缩的请求正文"};
  if (readsBody && contentLength.empty()) return Refusal{411, "请求须带 Content-Length"};
  return std::nullopt;
}

std::optional<Refusal> RangeProblem(std::string_view range) {
  if (range.find(',') != std::string_view::npos) return Refusal{416, "只接受一个范围"};
  return std::nullopt;
}

std::optional<Refusal> ForwardedProblem(bool forwarded) {
  if (forwarded) return Refusal{403, "经代理访问此页面需要设置密码（--password-file）"};
  return std::nullopt;
}

AddRequest ReadAddRequest(std::string_view body) {
  const json::LiteralResult parsed = json::ParseLiteral(Utf8ToWide(body));
  if (parsed.outcome != json::LiteralResult::Outcome::Parsed || !parsed.value.IsObject()) {
    return {{}, "请求应为 JSON 对象：{\"room\": 房间号, \"quality\": 画质}"};
  }
  const json::Object& object = parsed.value.AsObject();
  AddRequest request;
  bool wrong = false;
  if (const json::Value* room = object.Find(u"room"); room != nullptr && room->IsNumber()) {
    // A room number sent as a JSON number.
    const double number = room->AsNumber();
    // A whole number from 0 up to below 1e15 becomes its decimal digits: 123456.0 gives "123456",
    // while 1.5 or -3 sets wrong.
    if (number >= 0 && number < 1e15 && std::floor(number) == number) {
      request.entry.room = std::to_string(static_cast<long long>(number));
    } else {
      wrong = true;
    }
  } else {
    // Where StringMember gives no value and leaves wrong unset, the room becomes "", and
    // RoomProblem refuses it below as not filled in.
    request.entry.room = json::StringMember(object, u"room", wrong).value_or("");
  }
  if (wrong) return {{}, "room 应为房间号"};
  // A quality that is left as "" passes QualityProblem.
  request.entry.quality = json::StringMember(object, u"quality", wrong).value_or("");
  if (wrong) return {{}, "quality 应为字符串"};
  if (auto problem = RoomProblem(request.entry.room)) return {{}, *problem};
  if (auto problem = QualityProblem(request.entry.quality)) return {{}, *problem};
  return request;
}

}  // namespace quillane
