#pragma once

// Pages that a hostile or broken site could send, made to a given size, for the robustness
// tests and the benchmark that measures them. Header-only so that bench/ can use it too.

#include <cstddef>
#include <string>

namespace quillane::support {

// A live room page (UTF-8) whose player configuration is `config`, with about `fillerBytes`
// of ordinary markup (Chinese text included) between the broadcast state and the
// configuration.
inline std::string RoomPageWith(const std::string& config, std::size_t fillerBytes = 0) {
  std::string page =
      "<html><head><meta charset=\"utf-8\"></head><body>\n"
      "<script>window.roomInfo = {\"state\":\"ON\"};</script>\n";
  const std::string line = "<p class=\"intro\">\xE7\x9B\xB4\xE6\x92\xAD filler text</p>\n";
  page.reserve(page.size() + fillerBytes + config.size() + 64);
  while (page.size() < fillerBytes)
    page += line;
  page += "<script>\nvar hyPlayerConfig = " + config + ";\n</script></body></html>\n";
  return page;
}

// One delivery entry of type "AL": its address is "http://al.example.com/s.flv?k=1".
inline std::string AlDeliveryList() {
  return R"("data":[{"gameStreamInfoList":[{"sCdnType":"AL","sFlvUrl":"http://al.example.com",)"
         R"("sStreamName":"s","sFlvUrlSuffix":"flv","sFlvAntiCode":"k=1"}]}])";
}

// A configuration whose variant list is `variants` (the text of a JSON array).
inline std::string ConfigWithVariants(const std::string& variants) {
  return "{\"stream\":{" + AlDeliveryList() + ",\"vMultiStreamInfo\":" + variants + "}}";
}

// `count` quality variants with the bit rate 1000 + their index. Compact ones carry only the
// bit rate; full ones are written as the site writes a variant.
inline std::string ManyVariants(std::size_t count, bool compact) {
  std::string list = "[";
  list.reserve(count * (compact ? 20 : 130) + 2);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) list += ',';
    const std::string rate = std::to_string(1000 + i);
    if (compact) {
      list += "{\"iBitRate\":" + rate + "}";
    } else {
      list += "{\"sDisplayName\":\"\\u84dd\\u5149" + rate + "\",\"iBitRate\":" + rate +
              ",\"iCodecType\":0,\"iCompatibleFlag\":0,\"iHEVCBitRate\":-1,"
              "\"sDisplayNameAlias\":\"q" +
              rate + "\"}";
    }
  }
  return list + "]";
}

// `depth` arrays nested in each other, as the value of a variant list or any other member.
inline std::string NestedArrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// `depth` objects nested in each other through the member "a".
inline std::string NestedObjects(std::size_t depth) {
  std::string text;
  text.reserve(depth * 6);
  for (std::size_t i = 0; i < depth; ++i)
    text += "{\"a\":";
  text += "1";
  text.append(depth, '}');
  return text;
}

// An array of `count` zeros: two bytes an element, the most elements a text of a given size
// can name (holes would be cheaper, but they are not elements: nothing counts them).
inline std::string Zeros(std::size_t count) {
  std::string list = "[0";
  list.reserve(2 * count + 1);
  for (std::size_t i = 1; i < count; ++i)
    list += ",0";
  return list + "]";
}

// A category page whose block is about `bytes` of entries that each fail the entry expression
// only at the end (the picture has no alt attribute), all on one line, followed by one sound
// entry with the id 7 and the name "real" on lines of its own.
inline std::string NearMatchCategoryPage(std::size_t bytes, bool oneLine) {
  const std::string nearMatch =
      "<li class=\"game-list-item\" gid=\"1\"> <a target=\"_blank\" href=\"/g/1\" "
      "class=\"pic new-clickstat\" report='r'> <img class=\"pic-img\" data-original=\"d\" "
      "src=\"s\" onerror=\"o\" title=\"t\">";
  std::string page = "<html><body><ul class=\"game-list clearfix\">\n";
  page.reserve(bytes + 1024);
  while (page.size() < bytes)
    page += oneLine ? nearMatch : nearMatch + "\n";
  page +=
      "\n<li class=\"game-list-item\" gid=\"7\">\n<a target=\"_blank\" href=\"/g/7\" "
      "class=\"pic new-clickstat\" report='r'>\n<img class=\"pic-img\" data-original=\"d\" "
      "src=\"s\" onerror=\"o\" alt=\"real\">\n</a></li>\n</ul></body></html>\n";
  return page;
}

// A category page whose block holds `sound` entries on lines of their own (ids 100, 101, ...,
// names "c100", ...), then one line of `nearMatches` entries that each fail the entry expression
// only at their end (the picture has no alt attribute).
inline std::string SoundThenNearMatchLine(std::size_t sound, std::size_t nearMatches) {
  std::string page = "<html><body><ul class=\"game-list clearfix\">\n";
  for (std::size_t i = 0; i < sound; ++i) {
    const std::string id = std::to_string(100 + i);
    page += "<li class=\"game-list-item\" gid=\"" + id + "\">\n<a target=\"_blank\" href=\"/g/" +
            id +
            "\" class=\"pic new-clickstat\" report='r'>\n<img class=\"pic-img\" "
            "data-original=\"d\" src=\"s\" onerror=\"o\" alt=\"c" +
            id + "\">\n</a></li>\n";
  }
  for (std::size_t i = 0; i < nearMatches; ++i) {
    page +=
        "<li class=\"game-list-item\" gid=\"1\"> <a target=\"_blank\" href=\"/g/1\" "
        "class=\"pic new-clickstat\" report='r'> <img class=\"pic-img\" data-original=\"d\" "
        "src=\"s\" onerror=\"o\" title=\"t\">";
  }
  return page + "\n</ul></body></html>\n";
}

// A live list page naming `count` rooms. Compact rooms carry only their number (100000 + the
// index); full rooms carry every field the list shows, as the site writes them.
inline std::string LiveListWithRooms(std::size_t count, bool compact) {
  std::string body = R"({"status":200,"data":{"page":1,"totalPage":1,"datas":[)";
  body.reserve(count * (compact ? 24 : 160) + 64);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) body += ',';
    const std::string room = std::to_string(100000 + i);
    if (compact) {
      body += "{\"profileRoom\":" + room + "}";
    } else {
      body += R"({"nick":"\u4e3b\u64ad)" + room +
              R"(","introduction":"\u76f4\u64ad\u6807\u9898 title of the broadcast )" + room +
              R"(","totalCount":")" + std::to_string(i * 7) + R"(","profileRoom":")" + room +
              R"(","gameFullName":"\u82f1\u96c4\u8054\u76df"})";
    }
  }
  return body + "]}}";
}

}  // namespace quillane::support
