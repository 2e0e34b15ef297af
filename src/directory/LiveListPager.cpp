#include "directory/LiveListPager.h"

#include <optional>

#include "http/ComFetch.h"
#include "script/JsonDocument.h"
#include "text/Literals.h"
#include "text/TextOps.h"
#include "text/UnescapeUnicode.h"

namespace quillane {
namespace {

const Text& NoMorePagesMessage() {
  static const Text message = Cp936("人家就这么多数据啦~没有再多了 ∑(っ°Д°;)っ");
  return message;
}

const Text& NoCategoryMessage() {
  static const Text message = Cp936("请先获取分类或选择分类再试一下 ∑(っ°Д°;)っ");
  return message;
}

const Text& FirstPageMessage() {
  static const Text message = Cp936("没有再前面的数据啦 ∑(っ°Д°;)っ");
  return message;
}

// The 0-based combo position of the chosen category, if it stands inside both lists. A position
// outside them is never used to read the lists.
std::optional<std::size_t> ChosenCategory(const ProgramState& state, WindowOperations& window) {
  const int position = window.SelectedComboPosition();
  if (position < 0) return std::nullopt;
  const auto index = static_cast<std::size_t>(position);
  if (index >= state.categoryIds.size() || index >= state.categoryNames.size()) return std::nullopt;
  return index;
}

// A number the response gives as a JSON number or a string of digits, cut toward zero and held
// within the 32-bit range.
std::int32_t ReadCounter(const JsonDocument& document, const char* path) {
  return text::RealToInteger(text::ToNumber(document.GetText(path)));
}

void ShowPage(ProgramState& state, WindowOperations& window, std::size_t category,
              std::int64_t page) {
  const std::int64_t id = text::ToInteger(state.categoryIds[category]);
  ShowLiveList(state, window, FetchLiveList(state.siteOrigin, id, page));
}

}  // namespace

Text LiveListAddress(const Text& siteOrigin, std::int64_t categoryId, std::int64_t page) {
  if (page < 1) page = 1;
  return siteOrigin +
         "/cache.php?m=LiveList&do=getLiveListByPage&gameId=" + text::IntegerToText(categoryId) +
         "&tagAll=0&page=" + text::IntegerToText(page);
}

Text FetchLiveList(const Text& siteOrigin, std::int64_t categoryId, std::int64_t page) {
  return text::BytesToText(ComFetch(LiveListAddress(siteOrigin, categoryId, page)).body);
}

void ShowLiveList(ProgramState& state, WindowOperations& window, const Text& response) {
  JsonDocument document;
  document.Parse(UnescapeUnicode(response));
  state.totalPages = ReadCounter(document, "data.totalPage");
  state.currentPage = ReadCounter(document, "data.page");
  window.SetLabelText(Label::CurrentPage, text::IntegerToText(state.currentPage));
  window.SetLabelText(Label::TotalPages, "/" + text::IntegerToText(state.totalPages));

  window.DeleteAllRows(ListView::Streamers);
  const int rooms = document.Count("data.datas");
  for (int i = 0; i < rooms; ++i) {
    const Text prefix = "data.datas[" + text::IntegerToText(i) + "].";
    const int row = window.AppendRow(ListView::Streamers);
    window.SetCell(ListView::Streamers, row, 0, document.GetText(prefix + "nick"));
    window.SetCell(ListView::Streamers, row, 1, document.GetText(prefix + "introduction"));
    window.SetCell(ListView::Streamers, row, 2, document.GetText(prefix + "totalCount"));
    window.SetCell(ListView::Streamers, row, 3, document.GetText(prefix + "profileRoom"));
  }
}

void SelectCategory(ProgramState& state, WindowOperations& window) {
  const auto category = ChosenCategory(state, window);
  if (!category) return;
  ShowPage(state, window, *category, 1);
  window.SetLabelText(Label::CurrentCategory, state.categoryNames[*category]);
}

void NextPage(ProgramState& state, WindowOperations& window) {
  if (state.currentPage == state.totalPages) {
    window.ShowMessage(NoMorePagesMessage());
    return;
  }
  const auto category = ChosenCategory(state, window);
  if (!category) return;
  // 64-bit, so that the page after 2147483647 is asked for rather than wrapping around.
  ShowPage(state, window, *category, std::int64_t{state.currentPage} + 1);
}

void PreviousPage(ProgramState& state, WindowOperations& window) {
  if (state.currentPage < 1) {
    window.ShowMessage(NoCategoryMessage());
    return;
  }
  if (state.currentPage == 1) {
    window.ShowMessage(FirstPageMessage());
    return;
  }
  const auto category = ChosenCategory(state, window);
  if (!category) return;
  ShowPage(state, window, *category, std::int64_t{state.currentPage} - 1);
}

}  // namespace quillane
