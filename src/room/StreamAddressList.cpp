/*
 * Reads the room page's player configuration as JSON and fills the result with one row per listed
 * quality variant. Each row's address is a single base address built from a delivery entry, with
 * the variant's bit rate added as a ratio parameter when it is at least 1. If the configuration is
 * missing or does not parse, only the read problem is set and no rows are added.
 */
#include "room/StreamAddressList.h"

#include <algorithm>

#include "script/JsonDocument.h"
#include "script/ListLimits.h"
#include "text/TextBetween.h"
#include "text/TextOps.h"
#include "text/UnescapeUnicode.h"

namespace quillane {
namespace {

Text DeliveryEntryPath(int index, const char* field) {
  return "stream.data[0].gameStreamInfoList[" + text::IntegerToText(index) + "]." + field;
}

Text VariantPath(int index, const char* field) {
  return "stream.vMultiStreamInfo[" + text::IntegerToText(index) + "]." + field;
}

// The address of the last delivery entry of type "AL"; empty when there is none.
Text BaseAddress(const JsonDocument& document) {
  // Every matching entry overwrites base, so the last one wins: with entries AL, TX, AL, the third
  // one's address is used.
  Text base;
  const int entries = document.Count("stream.data[0].gameStreamInfoList");
  for (int i = 0; i < entries; ++i) {
    if (document.GetText(DeliveryEntryPath(i, "sCdnType")) != "AL") continue;
    const Text url = document.GetText(DeliveryEntryPath(i, "sFlvUrl"));
    const Text streamName = document.GetText(DeliveryEntryPath(i, "sStreamName"));
    const Text suffix = document.GetText(DeliveryEntryPath(i, "sFlvUrlSuffix"));
    const Text antiCode = document.GetText(DeliveryEntryPath(i, "sFlvAntiCode"));
    base = url + "/" + streamName + "." + suffix + "?" + antiCode;
  }
  return base;
}

}  // namespace

void ListStreamAddresses(const Text& pageText, RoomResult& result) {
  Text config = TextBetween(pageText, "var hyPlayerConfig = ", ";");
  if (config.empty()) {
    result.readProblem = RoomReadProblem::NoPlayerConfig;
    return;
  }
  // Line breaks are removed and Unicode escapes undone before the text is parsed.
  config = UnescapeUnicode(text::Replace(config, "\n", ""));
  JsonDocument document;
  if (!document.Parse(config)) {
    result.readProblem = RoomReadProblem::ConfigDoesNotParse;
    result.configProblem = document.LastParseProblem();
    return;
  }

  const Text base = BaseAddress(document);
  // One row per variant, up to the limit of entries.
  const int named = document.Count("stream.vMultiStreamInfo");
  // With one variant more than the limit, the rows hold only the limit's number of variants and
  // capped is set.
  const int variants = std::min(named, kMaxListEntries);
  result.capped = named > kMaxListEntries;
  for (int j = 0; j < variants; ++j) {
    const Text bitRatePath = VariantPath(j, "iBitRate");
    // Every row starts from the same base; the ratio is added with '&' after the query that the
    // base already opens with '?'.
    Text rowAddress = base;
    // The ratio is the bit rate as the page wrote it (1500.5 stays 1500.5), not the integer.
    if (text::ToInteger(document.GetText(bitRatePath)) >= 1)
      rowAddress += "&ratio=" + document.GetText(bitRatePath);
    Text name = text::Replace(document.GetText(VariantPath(j, "sDisplayName"), true), "\"", "");
    result.rows.push_back({std::move(name), std::move(rowAddress)});
  }
}

}  // namespace quillane
