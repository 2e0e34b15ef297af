// A room page as downloaded, through the broadcast state check and the stream address rows, and
// shown as the window shows it. Nothing may crash, hang, or hand the window a text with a zero
// byte; a page gives a message or rows, never both, and never more rows than the list limit.

#include <cstddef>
#include <cstdint>

#include "app/Presenter.h"
#include "room/RoomStreamResolver.h"
#include "script/ListLimits.h"
#include "support/CheckingWindow.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quillane::ProgramState state;
  quillane::support::CheckingWindow window;
  const quillane::Text page(reinterpret_cast<const char*>(data), size);
  // The page goes in as FetchPageText gives it: up to its first zero byte.
  const quillane::RoomResult result = quillane::ReadRoomPage(page.substr(0, page.find('\0')));
  quillane::PresentResult(state, window, result);
  const bool stopped = result.outcome != quillane::BroadcastOutcome::Streams;
  const auto rows = static_cast<int>(result.rows.size());
  if (rows > quillane::kMaxListEntries) __builtin_trap();
  if (stopped && (rows != 0 || window.messages != 1)) __builtin_trap();
  if (!stopped && (window.messages != 0 || window.sourceRows != rows)) __builtin_trap();
  if (rows > 0 && result.readProblem != quillane::RoomReadProblem::None) __builtin_trap();
  return 0;
}
