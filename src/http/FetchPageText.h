#pragma once

// The page download that the room lookup and the category list share.

#include <optional>

#include "http/FetchFailure.h"
#include "text/Text.h"

namespace quillane {

struct FetchedPage {
  // The body up to its first zero byte, without code-page conversion; also an error page's body.
  // Empty when no response arrived.
  Text text;
  std::optional<FetchFailure> failure;  // why the download is not a success; nullopt when it is
};

// One GET of the address with every option of the first request engine at its default. An
// address with a control byte (a room text holding a line break) is refused before anything is
// sent.
FetchedPage FetchPageText(const Text& address);

}  // namespace quillane
