#include "room/StreamAddressList.h"

#include "text/TextBetween.h"
#include "text/TextOps.h"
#include "text/UnescapeUnicode.h"

namespace quillane {
namespace {

constexpr int kQualityColumn = 0;
constexpr int kAddressColumn = 1;

Text DeliveryEntryPath(int index, const char* field) {
  return "stream.data[0].gameStreamInfoList[" + text::IntegerToText(index) + "]." + field;
}

Text VariantPath(int index, const char* field) {
  return "stream.vMultiStreamInfo[" + text::IntegerToText(index) + "]." + field;
}

// The address of the last delivery entry of type "AL"; empty when there is none.
Text BaseAddress(const JsonDocument& document) {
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

void ListStreamAddresses(Text& pageText, JsonDocument& document, WindowOperations& window) {
  pageText = TextBetween(pageText, "var hyPlayerConfig = ", ";");
  pageText = text::Replace(pageText, "\n", "");
  pageText = UnescapeUnicode(pageText);
  document.Parse(pageText);

  const Text base = BaseAddress(document);
  window.DeleteAllRows(ListView::Sources);
  const int variants = document.Count("stream.vMultiStreamInfo");
  for (int j = 0; j < variants; ++j) {
    const Text bitRatePath = VariantPath(j, "iBitRate");
    Text rowAddress = base;
    // The ratio is the bit rate as the page wrote it (1500.5 stays 1500.5), not the integer.
    if (text::ToInteger(document.GetText(bitRatePath)) >= 1)
      rowAddress += "&ratio=" + document.GetText(bitRatePath);
    const int row = window.AppendRow(ListView::Sources);
    const Text name =
        text::Replace(document.GetText(VariantPath(j, "sDisplayName"), true), "\"", "");
    window.SetCell(ListView::Sources, row, kQualityColumn, name);
    window.SetCell(ListView::Sources, row, kAddressColumn, rowAddress);
  }
}

}  // namespace quillane
