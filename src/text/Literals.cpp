/*
 * Turns UTF-8 source literals into code page 936 texts; the quote token is converted only once.
 */
#include "text/Literals.h"

#include "text/CodePage.h"

namespace quillane {

Text Cp936(std::string_view utf8) {
  return Utf8ToGbk(utf8);
}

const Text& QuoteToken() {
  static const Text token = Cp936("#引号");
  return token;
}

}  // namespace quillane
