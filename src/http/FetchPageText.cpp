#include "http/FetchPageText.h"

#include <algorithm>

#include "http/InetFetch.h"

namespace quillane {

FetchedPage FetchPageText(const Text& address, const ConnectionSettings& settings) {
  InetResult result = InetFetch(address, settings);
  // The body becomes the text as it is, cut at its first zero byte (a text ends there): no
  // copy of a large page, not even to measure it.
  Text text = std::move(result.body);
  text.resize(std::min(text.size(), text.find('\0')));
  return {std::move(text), std::move(result.failure)};
}

}  // namespace quillane
