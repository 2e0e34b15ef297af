// The header and cookie operations over arbitrary header blocks and cookie strings: no crash,
// no hang on many lines or items, and a merged cookie string without repeated items.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "http/HeaderCookies.h"
#include "text/TextOps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // A text holds no zero byte; the first one splits the input into the sent and received parts.
  const std::size_t zero = input.find('\0');
  const std::string sent = input.substr(0, zero);
  const std::string received = zero == std::string::npos ? std::string() : input.substr(zero + 1);
  const std::string block = quillane::text::BytesToText(received);

  (void)quillane::NormalizeHeaders(sent);
  (void)quillane::HeaderValue(sent);
  (void)quillane::HeaderName(sent);
  const quillane::Text collected = quillane::CollectSetCookies(block);
  const quillane::MergedCookies merged = quillane::MergeCookies(sent, collected);

  std::set<std::string> seen;
  for (const quillane::Text& item : quillane::text::Split(merged.merged, "; ")) {
    if (!seen.insert(item).second) __builtin_trap();
  }
  return 0;
}
