// A live-list response body, through escape decoding and the JSON document to the counters, the
// labels and the rows of the room list.

#include <cstddef>
#include <cstdint>

#include "directory/LiveListPager.h"
#include "support/CheckingWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quillane::ProgramState state;
  quillane::support::CheckingWindow window;
  const quillane::Text body(reinterpret_cast<const char*>(data), size);
  quillane::ShowLiveList(state, window, body.substr(0, body.find('\0')));
  return 0;
}
