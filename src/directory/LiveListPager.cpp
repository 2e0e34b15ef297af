#include "directory/LiveListPager.h"

#include <algorithm>

#include "http/ComFetch.h"
#include "script/JsonDocument.h"
#include "script/ListLimits.h"
#include "text/TextOps.h"
#include "text/UnescapeUnicode.h"

namespace quillane {
namespace {

// A number the response gives as a JSON number or a string of digits, cut toward zero and held
// within the 32-bit range.
std::int32_t ReadCounter(const JsonDocument& document, const char* path) {
  return text::RealToInteger(text::ToNumber(document.GetText(path)));
}

}  // namespace

Text LiveListAddress(const Text& siteOrigin, std::int64_t categoryId, std::int64_t page) {
  if (page < 1) page = 1;
  return siteOrigin +
         "/cache.php?m=LiveList&do=getLiveListByPage&gameId=" + text::IntegerToText(categoryId) +
         "&tagAll=0&page=" + text::IntegerToText(page);
}

LiveListResult LoadLiveListPage(const ConnectionSettings& settings, std::int64_t categoryId,
                                std::int64_t page) {
  const Text address = LiveListAddress(settings.origin, categoryId, page);
  ComResult response = ComFetch(address, settings);
  // An error response is read like any other.
  LiveListResult result = ReadLiveList(text::BytesToText(response.body));
  result.address = address;
  result.failure = std::move(response.failure);
  return result;
}

LiveListResult ReadLiveList(const Text& response) {
  LiveListResult result;
  JsonDocument document;
  // A document that does not parse stays empty: both counters read 0 and no room is listed.
  if (!document.Parse(UnescapeUnicode(response))) {
    result.readProblem = LiveListReadProblem::NotJson;
    result.jsonProblem = document.LastParseProblem();
  }
  result.totalPages = ReadCounter(document, "data.totalPage");
  result.currentPage = ReadCounter(document, "data.page");
  // One room per element, up to the limit of entries.
  const int named = document.Count("data.datas");
  const int rooms = std::min(named, kMaxListEntries);
  result.capped = named > kMaxListEntries;
  for (int i = 0; i < rooms; ++i) {
    const Text prefix = "data.datas[" + text::IntegerToText(i) + "].";
    result.rooms.push_back(
        {document.GetText(prefix + "nick"), document.GetText(prefix + "introduction"),
         document.GetText(prefix + "totalCount"), document.GetText(prefix + "profileRoom")});
  }
  return result;
}

}  // namespace quillane
