#include "directory/CategoryLoader.h"

#include "room/RoomStreamResolver.h"
#include "script/RegexMatcher.h"
#include "text/CodePage.h"
#include "text/Literals.h"
#include "text/TextBetween.h"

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

void LoadCategories(ProgramState& state, WindowOperations& window) {
  LoadCategoriesFromPage(state, window, FetchPageText(state.siteOrigin + "/g"));
}

void LoadCategoriesFromPage(ProgramState& state, WindowOperations& window, const Text& page) {
  RegexMatcher matcher;
  const Text block = TextBetween(Utf8ToGbk(page), "<ul class=\"game-list clearfix\"", "</ul>");
  matcher.Create(kCategoryPattern, block, false, true, true);

  // A repeated load starts from empty lists and an empty combo box, so that every combo
  // position keeps standing for the same element of both lists.
  state.categoryIds.clear();
  state.categoryNames.clear();
  window.ClearCombo();

  const int matches = matcher.MatchCount();
  if (matches == 0) {
    static const Text failed = Cp936("分类解析失败!请检查网络连接状况");
    window.ShowMessage(failed);
  }
  for (int i = 1; i <= matches; ++i) {
    state.categoryNames.push_back(matcher.SubMatchText(i, kNameGroup));
    state.categoryIds.push_back(matcher.SubMatchText(i, kIdGroup));
  }
  for (const Text& name : state.categoryNames)
    window.AppendComboEntry(name);
}

}  // namespace quillane
