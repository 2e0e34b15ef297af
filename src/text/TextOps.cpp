/*
 * Implements the Text operations over code page 936 bytes with 1-based positions. Search, replace
 * and split all go through FindFrom, which finds byte matches with memchr or a folded scan. It
 * keeps only the matches that start a character, asking one CharStartCursor per call, so that
 * cursor only ever moves forwards. Case folding changes only ASCII letters outside double-byte
 * characters. Numbers are read as atoi and atof read them, after full-width forms are folded to
 * ASCII, and are clamped to their range. Trimming and space removal treat the full-width space A1
 * A1 like ' '.
 */
#include "text/TextOps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace quillane::text {
namespace {

// FoldFullWidth maps A3 XX to XX - 0x80; for example, A3 C1 gives 0x41, 'A'.
constexpr unsigned char kFullWidthLead = 0xA3;   // A3 A1..A3 FE: full-width forms of 21..7E
constexpr unsigned char kFullWidthSpace = 0xA1;  // A1 A1: the full-width space

unsigned char FoldAscii(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// The caller guarantees that at + sought.size() <= text.size(). With ignoreCase, the pairs are
// taken from `sought`, so the byte after one of its lead bytes must match exactly.
bool EqualAt(std::string_view text, std::size_t at, std::string_view sought, bool ignoreCase) {
  if (!ignoreCase) return std::memcmp(text.data() + at, sought.data(), sought.size()) == 0;
  // A double-byte character is compared whole, never folded, even where its trail byte is a
  // letter.
  bool trail = false;
  for (std::size_t i = 0; i < sought.size(); ++i) {
    const auto a = static_cast<unsigned char>(text[at + i]);
    const auto b = static_cast<unsigned char>(sought[i]);
    if (trail ? a != b : FoldAscii(a) != FoldAscii(b)) return false;
    // A lead byte read as a trail byte does not make the next byte a trail byte: in B0 B1 B2, B1
    // ends the first pair and B2 starts another.
    trail = !trail && IsLeadByte(b);
  }
  return true;
}

// Walks the character starts of a text forwards. Whether an offset starts a character depends
// only on the run of lead bytes directly before it (any other byte, alone or as a trail byte,
// is always followed by a character start), so each byte is looked at a bounded number of times.
class CharStartCursor {
 public:
  explicit CharStartCursor(std::string_view text) : text_(text) {}

  // Offsets must be asked for in increasing order.
  bool IsStart(std::size_t offset) {
    // Walks back over the lead bytes before `offset`, stopping at known_, which starts a
    // character. An even count means the pairs close just before `offset`. For example, in a B0 B0
    // B0 x, x at offset 4 has three lead bytes before it, so it is the trail byte of B0 x.
    std::size_t runStart = offset;
    while (runStart > known_ && IsLeadByte(static_cast<unsigned char>(text_[runStart - 1])))
      --runStart;
    const bool start = (offset - runStart) % 2 == 0;
    // A trail byte is always followed by a character start, so offset + 1 becomes known.
    known_ = start ? offset : offset + 1;
    return start;
  }

 private:
  std::string_view text_;
  std::size_t known_ = 0;  // an offset known to start a character
};

// The first character start at or after `from` where `sought` begins; npos when none.
std::size_t FindFrom(std::string_view text, std::string_view sought, std::size_t from,
                     bool ignoreCase, CharStartCursor& cursor) {
  const std::size_t n = text.size();
  const std::size_t m = sought.size();
  if (m > n) return std::string_view::npos;
  // `sought` must not be empty, since its first byte is read; the public callers check this first.
  const unsigned char first = static_cast<unsigned char>(sought[0]);
  // Folding matters only when the first byte is a letter. For any other first byte only that exact
  // byte can match, so memchr is enough.
  const bool foldFirst = ignoreCase && FoldAscii(first) >= 'a' && FoldAscii(first) <= 'z';
  std::size_t at = from;
  while (at + m <= n) {
    std::size_t candidate;
    if (!foldFirst) {
      // Only candidates where the whole of `sought` still fits are scanned.
      const void* hit = std::memchr(text.data() + at, first, n - m + 1 - at);
      if (hit == nullptr) return std::string_view::npos;
      candidate = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
    } else {
      candidate = at;
      while (candidate + m <= n &&
             FoldAscii(static_cast<unsigned char>(text[candidate])) != FoldAscii(first))
        ++candidate;
      if (candidate + m > n) return std::string_view::npos;
    }
    // The bytes are compared before the cursor is asked, so the cursor sees only candidates, in
    // increasing order. A match inside a character is passed over.
    if (EqualAt(text, candidate, sought, ignoreCase) && cursor.IsStart(candidate)) return candidate;
    // Moving on by one byte finds overlapping matches.
    at = candidate + 1;
  }
  return std::string_view::npos;
}

// Folds full-width ASCII forms to ASCII and the full-width space to a space.
std::string FoldFullWidth(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // A lead byte in the last position is copied alone.
    if (IsLeadByte(byte) && i + 1 < text.size()) {
      const auto trail = static_cast<unsigned char>(text[i + 1]);
      if (byte == kFullWidthLead && trail >= 0xA1 && trail <= 0xFE) {
        out.push_back(static_cast<char>(trail - 0x80));
      } else if (byte == kFullWidthSpace && trail == 0xA1) {
        out.push_back(' ');
      } else {
        out.push_back(text[i]);
        out.push_back(text[i + 1]);
      }
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsCSpace(char c) {
  // Space and the bytes 0x09 to 0x0D, which are the white space of the C locale.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The length of the space (ASCII or full-width) at `at`, or 0.
std::size_t SpaceAt(std::string_view text, std::size_t at) {
  if (text[at] == ' ') return 1;
  // Called only at character starts, so A1 A1 here is the full-width space and never a trail byte
  // followed by another byte.
  if (at + 1 < text.size() && static_cast<unsigned char>(text[at]) == kFullWidthSpace &&
      static_cast<unsigned char>(text[at + 1]) == 0xA1)
    return 2;
  return 0;
}

// What atoi and atof read before the digits: the text with full-width forms folded, leading
// white space skipped and an optional sign.
struct NumberStart {
  std::string folded;
  std::size_t at = 0;  // the first byte after the white space and the sign
  bool negative = false;
};

NumberStart ReadNumberStart(std::string_view text) {
  // Folding comes first, so full-width space, sign and digits read as ASCII: A1 A1 A3 AD A3 B1 A3
  // B2 folds to " -12".
  NumberStart start{FoldFullWidth(text)};
  const std::string& folded = start.folded;
  while (start.at < folded.size() && IsCSpace(folded[start.at]))
    ++start.at;
  if (start.at < folded.size() && (folded[start.at] == '+' || folded[start.at] == '-')) {
    start.negative = folded[start.at] == '-';
    ++start.at;
  }
  return start;
}

std::size_t CharLength(std::string_view text, std::size_t at) {
  // A lead byte at the end of the text counts as one byte.
  return (IsLeadByte(static_cast<unsigned char>(text[at])) && at + 1 < text.size()) ? 2 : 1;
}

}  // namespace

bool IsCharStart(std::string_view text, std::size_t offset) {
  // The end of the text counts as a character start; anything past the end does not.
  if (offset >= text.size()) return offset == text.size();
  CharStartCursor cursor(text);
  return cursor.IsStart(offset);
}

int Find(std::string_view text, std::string_view sought, int start, bool ignoreCase) {
  // A start below 1 searches from 1. A start past the end gives -1, so an empty text gives -1 even
  // for an empty `sought`.
  if (start < 1) start = 1;
  if (static_cast<std::size_t>(start) > text.size()) return -1;
  // An empty `sought` gives 1 whatever `start` is, as long as `start` lies within the text.
  if (sought.empty()) return 1;
  CharStartCursor cursor(text);
  const std::size_t at =
      FindFrom(text, sought, static_cast<std::size_t>(start - 1), ignoreCase, cursor);
  return at == std::string_view::npos ? -1 : static_cast<int>(at + 1);
}

int FindFromEnd(std::string_view text, std::string_view sought, std::optional<int> start,
                bool ignoreCase) {
  // With start s, the match must end before byte s: start 5 gives a limit of 4, so the match must
  // lie in bytes 1 to 4. A start below 2 leaves no room, so it gives -1.
  std::size_t limit = text.size();  // the occurrence must end at or before this offset
  if (start.has_value()) {
    if (*start < 2) return -1;
    limit = std::min(text.size(), static_cast<std::size_t>(*start - 1));
  }
  if (sought.empty()) return limit > 0 ? 1 : -1;
  if (sought.size() > limit) return -1;
  CharStartCursor cursor(text);
  int last = -1;
  std::size_t at = 0;
  // Searches the prefix forwards and keeps the last match, since the cursor only walks forwards.
  // Overlapping matches count, so "aa" in "aaa" gives 2.
  while (true) {
    const std::size_t found = FindFrom(text.substr(0, limit), sought, at, ignoreCase, cursor);
    if (found == std::string_view::npos) break;
    last = static_cast<int>(found + 1);
    at = found + 1;
  }
  return last;
}

Text Left(std::string_view text, int count) {
  if (count < 1) return {};
  return Text(text.substr(0, static_cast<std::size_t>(count)));
}

Text Right(std::string_view text, int count) {
  if (count < 1) return {};
  const auto n = std::min(text.size(), static_cast<std::size_t>(count));
  return Text(text.substr(text.size() - n));
}

Text Middle(std::string_view text, int start, int count) {
  // A start past the end gives empty, and a count running past the end is cut by substr. Positions
  // count bytes, not characters.
  if (start < 1 || static_cast<std::size_t>(start) > text.size() || count < 1) return {};
  return Text(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

Text Replace(std::string_view text, std::string_view sought, std::string_view replacement,
             int start, int maxCount, bool caseSensitive) {
  if (text.empty() || sought.empty()) return Text(text);
  if (start < 1) start = 1;
  if (static_cast<std::size_t>(start) > text.size()) return Text(text);
  Text out;
  out.reserve(text.size());
  CharStartCursor cursor(text);
  std::size_t copied = 0;
  std::size_t at = static_cast<std::size_t>(start - 1);
  int done = 0;
  // A negative maxCount means no limit, and 0 replaces nothing. Bytes before `start` are copied
  // unchanged.
  while (maxCount < 0 || done < maxCount) {
    const std::size_t found = FindFrom(text, sought, at, !caseSensitive, cursor);
    if (found == std::string_view::npos) break;
    out.append(text.substr(copied, found - copied));
    out.append(replacement);
    // The search resumes after the replaced occurrence, so replacements never overlap and the
    // replacement itself is never searched: replacing "aa" by "b" in "aaa" gives "ba".
    copied = at = found + sought.size();
    ++done;
  }
  out.append(text.substr(copied));
  return out;
}

std::vector<Text> Split(std::string_view text, std::string_view separator, int maxPieces) {
  std::vector<Text> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) {
    pieces.emplace_back(text);
    return pieces;
  }
  CharStartCursor cursor(text);
  std::size_t pieceStart = 0;
  // A maxPieces below 1 means no limit. When the limit is reached, the rest of the text is
  // dropped: "a,b,c" split on "," into 2 gives "a" and "b".
  while (maxPieces < 1 || pieces.size() < static_cast<std::size_t>(maxPieces)) {
    const std::size_t found = FindFrom(text, separator, pieceStart, false, cursor);
    if (found == std::string_view::npos) {
      // A separator at the very end adds no empty last piece ("a," gives only "a"), while one at
      // the start gives an empty first piece.
      if (pieceStart < text.size()) pieces.emplace_back(text.substr(pieceStart));
      break;
    }
    pieces.emplace_back(text.substr(pieceStart, found - pieceStart));
    pieceStart = found + separator.size();
  }
  return pieces;
}

Text TrimBoth(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t space = SpaceAt(text, begin);
    if (space == 0) break;
    begin += space;
  }
  // Trailing spaces: walk the characters so that a trail byte 0xA1 is never taken for a space.
  std::size_t end = begin;
  // `end` stays just after the last character that is not a space; the spaces after it are stepped
  // over but not counted, so "a  " keeps one byte.
  std::size_t at = begin;
  while (at < text.size()) {
    const std::size_t space = SpaceAt(text, at);
    const std::size_t length = space != 0 ? space : CharLength(text, at);
    at += length;
    if (space == 0) end = at;
  }
  return Text(text.substr(begin, end - begin));
}

Text RemoveSpaces(std::string_view text) {
  Text out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t space = SpaceAt(text, at);
    if (space != 0) {
      at += space;
      continue;
    }
    // Whole characters are copied, so a pair whose trail byte is 0x20 keeps that byte.
    const std::size_t length = CharLength(text, at);
    out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

std::int32_t ToInteger(std::string_view text) {
  const NumberStart start = ReadNumberStart(text);
  const std::string& folded = start.folded;
  std::size_t at = start.at;
  const bool negative = start.negative;
  std::int64_t value = 0;
  // The limit is one past the largest int32, so the value saturates without overflow and
  // "-2147483648" still reaches the minimum. "99999999999" stops at 2147483648 and clamps to
  // 2147483647. No digits gives 0.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  while (at < folded.size() && folded[at] >= '0' && folded[at] <= '9') {
    value = std::min(kLimit, value * 10 + (folded[at] - '0'));
    ++at;
  }
  if (negative) value = -value;
  value = std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(value);
}

double ToNumber(std::string_view text) {
  const NumberStart start = ReadNumberStart(text);
  const std::string& folded = start.folded;
  const std::size_t at = start.at;
  const bool negative = start.negative;
  const char* begin = folded.data() + at;
  const char* end = folded.data() + folded.size();
  double value = 0;
  // One sign only: from_chars would read a second minus as the number's own ("--5" as 5).
  if (begin < end && (*begin == '-' || *begin == '+')) return 0;
  auto format = std::chars_format::general;
  // from_chars takes no "0x" prefix, so the prefix is stepped over and hex is parsed. The prefix
  // is taken only when a hex digit follows it, so "0xg" reads as 0.
  if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X') &&
      IsHexDigit(begin[2])) {
    begin += 2;
    format = std::chars_format::hex;
  }
  const auto result = std::from_chars(begin, end, value, format);
  // No digits at all gives 0, as atof does.
  if (result.ec == std::errc::invalid_argument) return 0;
  // Out of range: atof gives HUGE_VAL or 0 with the sign; from_chars leaves value untouched.
  if (result.ec == std::errc::result_out_of_range) {
    const std::string_view digits(begin, static_cast<std::size_t>(result.ptr - begin));
    const auto e = digits.find_first_of(format == std::chars_format::hex ? "pP" : "eE");
    // A negative exponent means underflow: "1e-400" gives 0, and "1e400" gives HUGE_VAL.
    const bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
    value = tiny ? 0.0 : HUGE_VAL;
  }
  return negative ? -value : value;
}

Text IntegerToText(std::int64_t value) {
  // 24 bytes hold any int64 with its sign.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return Text(buffer, result.ptr);
}

std::int32_t RealToInteger(double value) {
  if (std::isnan(value)) return 0;
  // NaN gives 0 and out-of-range values saturate. Anything else is truncated toward zero, so -2.7
  // gives -2.
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

Text RealToText(double value) {
  char buffer[64];
  // At most 13 significant digits, in the shorter of fixed and exponent forms: 0.1 gives "0.1",
  // and 1e20 gives "1e+20".
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
  return Text(buffer, result.ptr);
}

Text BytesToText(std::string_view bytes) {
  // Cut at the first zero byte, since a Text holds none.
  const void* zero = std::memchr(bytes.data(), 0, bytes.size());
  if (zero == nullptr) return Text(bytes);
  return Text(bytes.data(), static_cast<const char*>(zero));
}

Bytes TextToBytes(std::string_view text) {
  return Bytes(text);
}

Text CharFromCode(int code) {
  // 0 would be a zero byte, so only 1 to 255 give a character.
  if (code < 1 || code > 255) return {};
  return Text(1, static_cast<char>(static_cast<unsigned char>(code)));
}

int CharCode(std::string_view text, int position) {
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) return 0;
  // The byte is read as signed: 0xB0 gives -80. A position outside the text gives 0.
  return static_cast<signed char>(text[static_cast<std::size_t>(position - 1)]);
}

Text ToLower(std::string_view text) {
  Text out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (IsLeadByte(byte)) {
      // Skipping the trail byte leaves a letter that is part of a double-byte character unchanged;
      // ToUpper does the same.
      ++i;  // the trail byte belongs to the character
    } else if (byte >= 'A' && byte <= 'Z') {
      out[i] = static_cast<char>(byte + ('a' - 'A'));
    }
  }
  return out;
}

Text ToUpper(std::string_view text) {
  Text out(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    if (IsLeadByte(byte)) {
      ++i;
    } else if (byte >= 'a' && byte <= 'z') {
      out[i] = static_cast<char>(byte - ('a' - 'A'));
    }
  }
  return out;
}

Text BlankText(int count) {
  return count < 1 ? Text() : Text(static_cast<std::size_t>(count), ' ');
}

Bytes BlankBytes(int count) {
  return count < 1 ? Bytes() : Bytes(static_cast<std::size_t>(count), '\0');
}

}  // namespace quillane::text
