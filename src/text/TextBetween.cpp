/*
 * Finds a span by two Find calls with 1-based positions, after each marker's QuoteToken has become
 * a double quote.
 */
#include "text/TextBetween.h"

#include "text/Literals.h"
#include "text/TextOps.h"

namespace quillane {

Text TextBetween(std::string_view text, std::string_view leftMarker, std::string_view rightMarker,
                 int start, bool ignoreCase) {
  const Text left = text::Replace(leftMarker, QuoteToken(), "\"");
  const Text right = text::Replace(rightMarker, QuoteToken(), "\"");
  const int p = text::Find(text, left, start, ignoreCase);
  if (p == -1) return {};
  // The right marker is sought from the first byte after the left one; for example, a left marker
  // of 3 bytes found at 5 searches from 8, and a right marker right there gives a count of 0,
  // which is empty.
  const int q0 = p + static_cast<int>(left.size());
  const int q = text::Find(text, right, q0, ignoreCase);
  if (q == -1) return {};
  return text::Middle(text, q0, q - q0);
}

}  // namespace quillane
