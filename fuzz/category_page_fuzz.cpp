// A category page as downloaded, through the category block and expression to the two lists
// and the combo box, which must stay in step, within the list limit; the failure message shows
// exactly when no category was read.

#include <cstddef>
#include <cstdint>

#include "app/Presenter.h"
#include "directory/CategoryLoader.h"
#include "script/ListLimits.h"
#include "support/CheckingWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quillane::ProgramState state;
  quillane::support::CheckingWindow window;
  const quillane::Text page(reinterpret_cast<const char*>(data), size);
  const quillane::CategoryResult result =
      quillane::ReadCategoryPage(page.substr(0, page.find('\0')));
  quillane::PresentResult(state, window, result);
  const std::size_t count = result.categories.size();
  if (state.categories.size() != count || static_cast<std::size_t>(window.comboEntries) != count)
    __builtin_trap();
  if (count > static_cast<std::size_t>(quillane::kMaxListEntries)) __builtin_trap();
  if (window.messages != (count == 0 ? 1 : 0)) __builtin_trap();
  if ((count == 0) != (result.readProblem != quillane::CategoryReadProblem::None)) __builtin_trap();
  return 0;
}
