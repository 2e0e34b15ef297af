#include "PlayerConfig.h"

#include "JsEscape.h"

namespace quillane::demo {
namespace {

struct Delivery {
  const char* type;
  const char* host;
};

// Three content networks; the program uses the "AL" one.
constexpr Delivery kDeliveries[] = {
    {"TX", "tx.flv.example.com"},
    {"AL", "al.flv.example.com"},
    {"HW", "hw.flv.example.com"},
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

std::string StreamName(const DemoRoom& room) {
  return "1199" + room.number + "-live-stream";
}

// Percent escapes as the site writes them: the program decodes them before building addresses.
std::string AntiCode(const DemoRoom& room) {
  return "wsSecret=5d1a4c0e" + room.number +
         "&wsTime=6a1b2c3d&fm=RFdxOEJjSjNoNkRKdDZUWV8kMF8kMV8kMl8kMw%3D%3D&ctype=live";
}

std::string DecodedAntiCode(const DemoRoom& room) {
  return "wsSecret=5d1a4c0e" + room.number +
         "&wsTime=6a1b2c3d&fm=RFdxOEJjSjNoNkRKdDZUWV8kMF8kMV8kMl8kMw==&ctype=live";
}

}  // namespace

std::string PlayerConfigScript(const DemoRoom& room) {
  std::string entries;
  int line = 1;
  for (const Delivery& delivery : kDeliveries) {
    if (!entries.empty()) entries += ",\n";
    entries += "          {\"sCdnType\":\"" + std::string(delivery.type) +
               "\",\"iIsMaster\":0,\"sStreamName\":\"" + StreamName(room) + "\",\"sFlvUrl\":\"" +
               JsEscape("http://" + std::string(delivery.host) + "/src") +
               "\",\"sFlvUrlSuffix\":\"flv\",\"sFlvAntiCode\":\"" + AntiCode(room) +
               "\",\"iLineIndex\":" + std::to_string(line++) + "}";
  }
  std::string variants;
  for (const Variant& variant : kVariants) {
    if (!variants.empty()) variants += ",";
    variants += "{\"sDisplayName\":\"" + JsEscape(variant.displayName) +
                "\",\"iBitRate\":" + std::to_string(variant.bitRate) + "}";
  }
  return "<script data-fixed=\"true\">\n"
         "var hyPlayerConfig = {\n"
         "    \"html5\": 1,\n"
         "    \"stream\": {\n"
         "        \"data\": [{\n"
         "          \"gameLiveInfo\": {\"nick\":\"" +
         JsEscape(room.streamer) + "\",\"introduction\":\"" + JsEscape(room.title) +
         "\",\"profileRoom\":\"" + room.number +
         "\"},\n"
         "          \"gameStreamInfoList\": [\n" +
         entries +
         "\n"
         "          ]\n"
         "        }],\n"
         "        \"vMultiStreamInfo\": [" +
         variants +
         "],\n"
         "        \"iWebDefaultBitRate\": 2000\n"
         "    }\n"
         "}\n"
         ";\n"
         "</script>\n";
}

std::string ExpectedAlAddress(const DemoRoom& room) {
  return "http://al.flv.example.com/src/" + StreamName(room) + ".flv?" + DecodedAntiCode(room);
}

}  // namespace quillane::demo
