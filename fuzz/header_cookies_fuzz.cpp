// The header and cookie operations over arbitrary header blocks and cookie strings: no crash, no
// hang on many lines or items. Every line of a normalised block is a "Name: value" line, and
// normalising it again changes nothing but names that end in "-": splitting a name at "-" drops
// an empty last word, so each such name loses one "-" a time ("X--" gives "X-", then "X"). A
// merged cookie string holds no item twice and no deleted item, and keeps every item the
// response set.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "http/HeaderCookies.h"
#include "text/TextOps.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // A text holds no zero byte; the first one splits the input into the sent and received parts.
  const std::size_t zero = input.find('\0');
  const std::string sent = input.substr(0, zero);
  const std::string received = zero == std::string::npos ? std::string() : input.substr(zero + 1);
  const std::string block = quillane::text::BytesToText(received);

  const quillane::Text normalized = quillane::NormalizeHeaders(sent);
  std::size_t namesEndingInADash = 0;
  for (const quillane::Text& line : quillane::text::Split(normalized, "\r\n")) {
    Check(quillane::text::Find(line, ": ") != -1);
    // Searched as the text model reads it: a "-" that is the second byte of a pair is none.
    const quillane::Text name = quillane::TextBefore(line, ": ");
    const int dash = quillane::text::FindFromEnd(name, "-");
    if (dash != -1 && static_cast<std::size_t>(dash) == name.size()) ++namesEndingInADash;
  }
  const quillane::Text twice = quillane::NormalizeHeaders(normalized);
  if (namesEndingInADash == 0) {
    Check(twice == normalized);
  } else {
    Check(twice.size() == normalized.size() - namesEndingInADash);
  }
  (void)quillane::HeaderValue(sent);
  (void)quillane::HeaderName(sent);

  const quillane::Text collected = quillane::CollectSetCookies(block);
  const quillane::MergedCookies merged = quillane::MergeCookies(sent, collected);
  std::set<std::string> seen;
  for (const quillane::Text& item : quillane::text::Split(merged.merged, "; ")) {
    Check(seen.insert(item).second);
    Check(!item.ends_with("=deleted"));
  }
  // Found as bytes: an item that ends in a lead byte reads, in the merged string, as one
  // character with the separator after it.
  for (const quillane::Text& item : quillane::text::Split(merged.received, ";")) {
    Check(item.ends_with("=deleted") || merged.merged.find(item) != quillane::Text::npos);
  }
  return 0;
}
