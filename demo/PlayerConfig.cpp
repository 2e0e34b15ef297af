/*
 * Generates a room's player-configuration script and the values that can be checked against it:
 * the stream name, the room number read back from a stream name, and the address the last "AL"
 * entry leads to. A room's number picks its shape through kEdgeCases. PlayerConfigScript then uses
 * that shape to choose the delivery table, the line ending inside the object and the variant list.
 * The anti-code goes into the script in written form and into the expected address in decoded
 * form.
 */
#include "PlayerConfig.h"

#include "JsEscape.h"

namespace quillane::demo {
namespace {

struct Delivery {
  const char* type;
  const char* origin;  // null: the site's own origin
};

// The networks of a normal configuration; the program uses the last "AL" one, which the site
// serves itself so that the address plays.
constexpr Delivery kDeliveries[] = {
    {"TX", "http://tx.flv.example.com"},
    {"AL", "http://al.flv.example.com"},
    {"AL", nullptr},
    {"HW", "http://hw.flv.example.com"},
};

// Used for NoAlEntry rooms: the same networks without either "AL" entry, so no entry points at the
// site itself.
constexpr Delivery kNoAlDeliveries[] = {
    {"TX", "http://tx.flv.example.com"},
    {"HW", "http://hw.flv.example.com"},
};

struct Variant {
  const char* displayName;
  int bitRate;
};

constexpr Variant kVariants[] = {
    {"蓝光4M", 0},
    {"超清", 2000},
    {"流畅", 500},
};

struct EdgeCase {
  const char* number;
  ConfigShape shape;
  const char* streamer;
  const char* title;
};

// Each listed number makes EdgeCaseRoom return a room built from the entry's number, streamer and
// title, and makes ShapeOf return the entry's shape. Every other number has the Normal shape.
constexpr EdgeCase kEdgeCases[] = {
    {"510510", ConfigShape::CrLfLines, "换行测试", "配置的每一行都以回车换行结尾"},
    {"520520", ConfigShape::SemicolonInString, "分号测试", "标题里有分号；配置被截断"},
    {"530530", ConfigShape::NoAlEntry, "线路测试", "没有 AL 线路的房间"},
};

constexpr std::string_view kStreamPrefix = "1199";
constexpr std::string_view kStreamSuffix = "-live-stream";

// The anti-code as the page writes it: "&" as \u0026, "=" of the token as %3D.
std::string WrittenAntiCode(const DemoRoom& room) {
  if (room.antiCode) {
    std::string written;
    for (const char c : *room.antiCode)
      written += c == '&' ? std::string("\\u0026") : std::string(1, c);
    return written;
  }
  return "wsHulrog=3a2p7t2w" + room.number +
         "\\u0026wsTime=6a1b2c3d\\u0026fm=RFdxOEJjSjNoNkRKdDZUWV8kMF8kMV8kMl8kMw%3D%3D"
         "\\u0026ctype=live";
}

// Gives the same token as WrittenAntiCode without its escapes, with "&" plain and "=" unescaped.
// This is the form ExpectedAlAddress appends after "?".
std::string DecodedAntiCode(const DemoRoom& room) {
  if (room.antiCode) return *room.antiCode;
  return "wsHulrog=3a2p7t2w" + room.number +
         "&wsTime=6a1b2c3d&fm=RFdxOEJjSjNoNkRKdDZUWV8kMF8kMV8kMl8kMw==&ctype=live";
}

template <std::size_t N>
std::string Entries(const DemoRoom& room, const Delivery (&deliveries)[N], std::string_view origin,
                    std::string_view lineEnd) {
  std::string entries;
  int line = 1;
  for (const Delivery& delivery : deliveries) {
    // Entries are joined by a comma and the chosen line ending, with nothing after the last one.
    if (!entries.empty()) entries += "," + std::string(lineEnd);
    // An entry with a null origin takes the site's `origin`, so the third kDeliveries entry gets
    // origin + "/src" as its address.
    const std::string base(delivery.origin != nullptr ? std::string_view(delivery.origin) : origin);
    // iLineIndex counts entries from 1 in table order: a Normal room gets 1 to 4, and a NoAlEntry
    // room gets 1 and 2.
    entries += "            {sCdnType: \"" + std::string(delivery.type) +
               "\", iIsMaster: 0, sStreamName: \"" + StreamName(room) + "\", sFlvUrl: \"" +
               JsEscape(base + "/src") + "\", sFlvUrlSuffix: \"flv\", sFlvAntiCode: \"" +
               WrittenAntiCode(room) + "\", iLineIndex: " + std::to_string(line++) + "}";
  }
  return entries;
}

std::string Variants(ConfigShape shape) {
  std::string variants;
  for (const Variant& variant : kVariants) {
    if (!variants.empty()) variants += ", ";
    variants += "{sDisplayName: \"" + JsEscape(variant.displayName) +
                "\", iBitRate: " + std::to_string(variant.bitRate) + "}";
  }
  // The extra variant puts a ";" inside a string value, the case where reading the configuration
  // stops at a semicolon.
  if (shape == ConfigShape::SemicolonInString) variants += ", {sDisplayName: \"4K;HDR\"}";
  return variants;
}

}  // namespace

std::string StreamName(const DemoRoom& room) {
  return std::string(kStreamPrefix) + room.number + std::string(kStreamSuffix);
}

// The name must be longer than prefix plus suffix, so an empty number between them is refused. For
// example, "1199100100-live-stream" gives "100100".
std::optional<std::string> RoomNumberOfStream(std::string_view streamName) {
  if (streamName.size() <= kStreamPrefix.size() + kStreamSuffix.size() ||
      !streamName.starts_with(kStreamPrefix) || !streamName.ends_with(kStreamSuffix)) {
    return std::nullopt;
  }
  return std::string(streamName.substr(
      kStreamPrefix.size(), streamName.size() - kStreamPrefix.size() - kStreamSuffix.size()));
}

std::optional<DemoRoom> EdgeCaseRoom(std::string_view number) {
  for (const EdgeCase& edge : kEdgeCases) {
    if (number == edge.number)
      return DemoRoom{edge.number, "ON", edge.streamer, edge.title, "娱乐", 520};
  }
  return std::nullopt;
}

ConfigShape ShapeOf(const DemoRoom& room) {
  for (const EdgeCase& edge : kEdgeCases) {
    if (room.number == edge.number) return edge.shape;
  }
  return ConfigShape::Normal;
}

std::string PlayerConfigScript(const DemoRoom& room, std::string_view origin) {
  const ConfigShape shape = ShapeOf(room);
  // Only CrLfLines rooms end the object's own lines in CR LF; every other shape uses LF. Lines
  // outside the object always end in CR LF.
  const std::string lf = shape == ConfigShape::CrLfLines ? "\r\n" : "\n";
  const std::string entries = shape == ConfigShape::NoAlEntry
                                  ? Entries(room, kNoAlDeliveries, origin, lf)
                                  : Entries(room, kDeliveries, origin, lf);
  // The page around the script has CR LF lines; the object's own lines end in LF, which the
  // program removes before decoding.
  return "<script data-fixed=\"true\">\r\n"
         "var hyPlayerConfig = {" +
         lf + "    html5: 1," + lf +
         "    WEBYYSWF: \"\\/\\/static.example.com\\/player\\/main.swf\"," + lf + "    stream: {" +
         lf + "        data: [{" + lf + "            gameLiveInfo: {nick: \"" +
         JsEscape(room.streamer) + "\", introduction: \"" + JsEscape(room.title) +
         "\", profileRoom: \"" + room.number + "\"}," + lf + "            gameStreamInfoList: [" +
         lf + entries + lf + "            ]" + lf + "        }]," + lf +
         "        vMultiStreamInfo: [" + Variants(shape) + "]," + lf +
         "        iWebDefaultBitRate: 2000" + lf + "    }" + lf +
         "};\r\n"
         "window.TT_PLAYER_CFG = hyPlayerConfig;\r\n"
         "</script>\r\n";
}

// Joins what the third kDeliveries entry carries as sFlvUrl, sStreamName and sFlvUrlSuffix with
// "/" and ".", then adds "?" and the decoded anti-code.
std::string ExpectedAlAddress(const DemoRoom& room, std::string_view origin) {
  return std::string(origin) + "/src/" + StreamName(room) + ".flv?" + DecodedAntiCode(room);
}

}  // namespace quillane::demo
