#pragma once

// The page download that the room lookup and the category list share.

#include <optional>
#include <utility>

#include "http/ConnectionSettings.h"
#include "http/FetchFailure.h"
#include "text/Text.h"

namespace quillane {

struct FetchedPage {
  // The body up to its first zero byte, without code-page conversion; also an error page's body.
  // Empty when no response arrived.
  Text text;
  std::optional<FetchFailure> failure;  // why the download is not a success; nullopt when it is
};

// One GET of the address with every option of the first request engine at its default, under the
// settings. An address with a control byte (a room text holding a line break) is refused before
// anything is sent.
FetchedPage FetchPageText(const Text& address, const ConnectionSettings& settings);

// A page lookup: fetches the address and reads the page with `read` (the page as downloaded, UTF-8,
// handed over to be read in place, to a result with `address` and `failure` fields), then names the
// address and the download's failure in the result. An error page is read like any other.
template <typename Read>
auto FetchAndRead(const Text& address, const ConnectionSettings& settings, Read read) {
  FetchedPage page = FetchPageText(address, settings);
  auto result = read(std::move(page.text));
  result.address = address;
  result.failure = std::move(page.failure);
  return result;
}

}  // namespace quillane
