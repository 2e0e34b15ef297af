/*
 * Converts script values to text in two ways: JSON text and the script language's own string
 * conversion. AppendJson dispatches on the value's kind and recurses into arrays and objects,
 * using AppendQuoted for strings and member names and AppendNumber for numbers. ScriptTextOf
 * recurses only through arrays and builds a fresh string per call. Both rely on NumberToScriptText
 * for finite numbers.
 */
#include "script/JsonWriter.h"

#include <cmath>

#include "script/JsonNumberText.h"

namespace quillane::json {
namespace {

// The characters json2 writes as \u with four lower-case hexadecimal digits (besides the ones
// with a two-character escape): controls, soft hyphen, invisible format characters, separators,
// the byte order mark and the specials block.
bool NeedsUnicodeEscape(char16_t c) {
  // Below 0x20 takes in every control, including the ones the switch gives a two-character escape;
  // 0x7F..0x9F are DEL and the C1 controls.
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  // Any other character below 0xAD returns here, so plain ASCII and most Latin-1 skip the longer
  // checks.
  if (c < 0xAD) return false;
  return c == 0xAD || (c >= 0x0600 && c <= 0x0604) || c == 0x070F || c == 0x17B4 || c == 0x17B5 ||
         (c >= 0x200C && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
         (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || c >= 0xFFF0;
}

// Widens each byte to one char16_t, so it only suits ASCII text.
void AppendAscii(String& out, std::string_view ascii) {
  out.append(ascii.begin(), ascii.end());
}

void AppendQuoted(StringView text, String& out) {
  out.push_back('"');
  const char16_t* p = text.data();
  const char16_t* end = p + text.size();
  while (p < end) {
    const char16_t* run = p;
    // Collects the longest run that needs no escape, so it is appended in one call.
    while (p < end && *p != '"' && *p != '\\' && !NeedsUnicodeEscape(*p))
      ++p;
    out.append(run, p);
    if (p == end) break;
    const char16_t c = *p++;
    switch (c) {
      case '"':
        AppendAscii(out, "\\\"");
        break;
      case '\\':
        AppendAscii(out, "\\\\");
        break;
      case 0x08:
        AppendAscii(out, "\\b");
        break;
      case 0x0C:
        AppendAscii(out, "\\f");
        break;
      case 0x0A:
        AppendAscii(out, "\\n");
        break;
      case 0x0D:
        AppendAscii(out, "\\r");
        break;
      case 0x09:
        AppendAscii(out, "\\t");
        break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char16_t escape[6] = {'\\',
                                    'u',
                                    static_cast<char16_t>(kHex[(c >> 12) & 0xF]),
                                    static_cast<char16_t>(kHex[(c >> 8) & 0xF]),
                                    static_cast<char16_t>(kHex[(c >> 4) & 0xF]),
                                    static_cast<char16_t>(kHex[c & 0xF])};
        out.append(escape, 6);
      }
    }
  }
  out.push_back('"');
}

void AppendNumber(double number, String& out) {
  // NaN and both infinities become null.
  if (!std::isfinite(number)) {
    AppendAscii(out, "null");
    return;
  }
  AppendAscii(out, NumberToScriptText(number));
}

}  // namespace

bool AppendJson(const Value& value, String& out) {
  // Callers handle false: array elements write null in their place, and object members whose value
  // is undefined are skipped.
  if (value.IsUndefined() || value.IsHole()) return false;
  if (value.IsNull()) {
    AppendAscii(out, "null");
  } else if (value.IsBoolean()) {
    AppendAscii(out, value.AsBoolean() ? "true" : "false");
  } else if (value.IsNumber()) {
    AppendNumber(value.AsNumber(), out);
  } else if (value.IsString()) {
    AppendQuoted(value.AsString(), out);
  } else if (value.IsArray()) {
    out.push_back('[');
    bool first = true;
    for (const Value& element : value.AsArray().elements) {
      if (!first) out.push_back(',');
      first = false;
      // Writing null keeps the element count and positions, so [1, undefined] gives [1,null].
      if (!AppendJson(element, out)) AppendAscii(out, "null");
    }
    out.push_back(']');
  } else {
    out.push_back('{');
    bool first = true;
    for (const Member& member : value.AsObject().Members()) {
      // Skipped before the comma is written, so a skipped member leaves no stray comma.
      if (member.value.IsUndefined()) continue;
      if (!first) out.push_back(',');
      first = false;
      AppendQuoted(member.name, out);
      out.push_back(':');
      AppendJson(member.value, out);
    }
    out.push_back('}');
  }
  return true;
}

String ScriptTextOf(const Value& value) {
  String out;
  if (value.IsUndefined() || value.IsHole()) {
    AppendAscii(out, "undefined");
  } else if (value.IsNull()) {
    AppendAscii(out, "null");
  } else if (value.IsBoolean()) {
    AppendAscii(out, value.AsBoolean() ? "true" : "false");
  } else if (value.IsNumber()) {
    AppendAscii(out, NumberToScriptText(value.AsNumber()));
  } else if (value.IsString()) {
    out = value.AsString();
  } else if (value.IsArray()) {
    bool first = true;
    for (const Value& element : value.AsArray().elements) {
      if (!first) out.push_back(',');
      first = false;
      // Null and undefined elements add nothing between their commas: [1,null,2] gives "1,,2".
      if (!element.IsNullish()) out += ScriptTextOf(element);
    }
  } else {
    AppendAscii(out, "[object Object]");
  }
  return out;
}

}  // namespace quillane::json
