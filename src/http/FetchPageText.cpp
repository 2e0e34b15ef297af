#include "http/FetchPageText.h"

#include "http/InetFetch.h"
#include "text/TextOps.h"

namespace quillane {

FetchedPage FetchPageText(const Text& address) {
  InetResult result = InetFetch(address);
  return {text::BytesToText(result.body), std::move(result.failure)};
}

}  // namespace quillane
