#include "text/JsonString.h"

#include <cstdio>

#include "text/Utf8Character.h"

namespace quillane {
std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else if (static_cast<unsigned char>(c) < 0x80) {
          out += c;
        } else if (const std::size_t length = Utf8CharacterAt(utf8, i).length; length > 0) {
          out.append(utf8, i, length);
          i += length - 1;
        } else {
          // A byte that is no UTF-8 (a file name from a system that is not): JSON must be UTF-8.
          out += "\\ufffd";
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace quillane
