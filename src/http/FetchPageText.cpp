#include "http/FetchPageText.h"

#include "http/InetFetch.h"
#include "text/TextOps.h"

namespace quillane {

FetchedPage FetchPageText(const Text& address) {
  InetResult result = InetFetch(address);
  // The body becomes the text as it is, cut at its first zero byte: no copy of a large page.
  Text text = std::move(result.body);
  text.resize(text::BytesToText(text).size());
  return {std::move(text), std::move(result.failure)};
}

}  // namespace quillane
