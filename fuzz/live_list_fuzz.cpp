// A live-list response body, through escape decoding and the JSON document to the counters, the
// labels and the rows of the room list: the labels show the counters, and the rows never pass
// the list limit.

#include <cstddef>
#include <cstdint>

#include "app/Presenter.h"
#include "directory/LiveListPager.h"
#include "script/ListLimits.h"
#include "support/CheckingWindow.h"
#include "text/TextOps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quillane::ProgramState state;
  quillane::support::CheckingWindow window;
  const quillane::Text body(reinterpret_cast<const char*>(data), size);
  const quillane::LiveListResult result = quillane::ReadLiveList(body.substr(0, body.find('\0')));
  quillane::PresentResult(state, window, quillane::LivePageOutcome{result, {}});
  namespace text = quillane::text;
  if (window.labels[quillane::Label::CurrentPage] != text::IntegerToText(result.currentPage) ||
      window.labels[quillane::Label::TotalPages] != "/" + text::IntegerToText(result.totalPages))
    __builtin_trap();
  if (window.streamerRows != static_cast<int>(result.rooms.size()) ||
      window.streamerRows > quillane::kMaxListEntries)
    __builtin_trap();
  if (result.readProblem != quillane::LiveListReadProblem::None &&
      (result.currentPage != 0 || result.totalPages != 0 || !result.rooms.empty()))
    __builtin_trap();
  return 0;
}
