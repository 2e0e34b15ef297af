/*
 * Builds room pages as plain strings: a script that sets hyPlayerConfig to JSON with one stream
 * entry and one entry per variant, or a page whose state is OFF.
 */
#include "support/RoomPages.h"

namespace quillane::support {

std::string LiveRoomPage(const std::string& streamUrl, const std::vector<Variant>& variants) {
  const std::size_t slash = streamUrl.rfind('/');
  std::string list;
  for (const Variant& variant : variants) {
    if (!list.empty()) list += ",";
    list += "{\"sDisplayName\":\"" + variant.name +
            "\",\"iBitRate\":" + std::to_string(variant.bitRate) + "}";
  }
  return "<script>var hyPlayerConfig = {\"stream\":{\"data\":[{\"gameStreamInfoList\":[{"
         "\"sCdnType\":\"AL\",\"sFlvUrl\":\"" +
         streamUrl.substr(0, slash) + "\",\"sStreamName\":\"" +
         streamUrl.substr(slash + 1, streamUrl.size() - slash - 5) +
         "\",\"sFlvUrlSuffix\":\"flv\",\"sFlvAntiCode\":\"k=1\"}]}],\"vMultiStreamInfo\":[" + list +
         "]}};</script>";
}

std::string OfflineRoomPage() {
  return "<script>var page = {\"state\":\"OFF\"};</script>";
}

}  // namespace quillane::support
