// A category page as downloaded, through the category block and expression to the two lists
// and the combo box, which must stay in step.

#include <cstddef>
#include <cstdint>

#include "directory/CategoryLoader.h"
#include "support/CheckingWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quillane::ProgramState state;
  quillane::support::CheckingWindow window;
  const quillane::Text page(reinterpret_cast<const char*>(data), size);
  quillane::LoadCategoriesFromPage(state, window, page.substr(0, page.find('\0')));
  if (state.categoryIds.size() != state.categoryNames.size() ||
      static_cast<std::size_t>(window.comboEntries) != state.categoryNames.size())
    __builtin_trap();
  return 0;
}
