/*
 * Downloads the site's category page and reads its categories from it. ReadCategoryPage converts
 * the UTF-8 page to code page 936, cuts out the block between the game-list opening tag and the
 * next `</ul>`, and runs the entry pattern over that block, taking each match's id and name
 * groups. A page with no block or no matching entry is marked with a read problem, and more
 * matches than kMaxListEntries are cut to that limit and marked as capped.
 */
#include "directory/CategoryLoader.h"

#include <algorithm>

#include "http/FetchPageText.h"
#include "script/ListLimits.h"
#include "script/RegexMatcher.h"
#include "text/CodePage.h"
#include "text/TextBetween.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

// One category entry of the page's list; group 1 is the id, group 6 the name.
constexpr std::string_view kCategoryPattern =
    R"pattern(<li class="game-list-item" gid="(\d+)">\s+<a target="_blank" href=".*?" class="pic new-clickstat" report='(.*?)'>\s+<img class="pic-img" data-original="(.*?)" src="(.*?)" onerror="(.*?)" alt="(.*?)")pattern";

constexpr int kIdGroup = 1;
constexpr int kNameGroup = 6;

}  // namespace

std::string_view CategoryPattern() {
  return kCategoryPattern;
}

CategoryResult LoadCategories(const ConnectionSettings& settings) {
  return FetchAndRead(settings.origin + "/g", settings, ReadCategoryPage);
}

CategoryResult ReadCategoryPage(Text page) {
  CategoryResult result;
  ConvertUtf8ToGbkInPlace(page);
  const Text block = TextBetween(page, "<ul class=\"game-list clearfix\"", "</ul>");
  if (block.empty()) {
    result.readProblem = CategoryReadProblem::NoCategoryBlock;
    return result;
  }
  RegexMatcher matcher;
  matcher.Create(kCategoryPattern, block, false, true, true);
  // One category per entry, up to the limit of entries.
  const int named = matcher.MatchCount();
  // For example, with kMaxListEntries + 5 matches, `matches` is kMaxListEntries and `capped` is
  // true; with 0 matches the loop adds nothing and readProblem is NoEntries.
  const int matches = std::min(named, kMaxListEntries);
  result.capped = named > kMaxListEntries;
  if (matches == 0) result.readProblem = CategoryReadProblem::NoEntries;
  // The matcher numbers its matches from 1, so the loop runs from 1 through `matches` inclusive.
  for (int i = 1; i <= matches; ++i)
    result.categories.push_back(
        {text::ToInteger(matcher.SubMatchText(i, kIdGroup)), matcher.SubMatchText(i, kNameGroup)});
  return result;
}

}  // namespace quillane
