// UnescapeUnicode: the literal-and-unescape decoding, its fallback, and the round trips of line
// breaks and apostrophes; Utf16BytesToText, the fallback's reading.

#include <gtest/gtest.h>

#include <string>

#include "text/Literals.h"
#include "text/UnescapeUnicode.h"

namespace quillane {
namespace {

// One named table entry: the input and the text that the decoder under test must return for it.
struct Case {
  const char* name;
  Text input;
  Text expected;
};

// Runs decode over each case from begin up to but not including end, tagging failures with the
// case name; taking a string_view function lets UnescapeUnicode and Utf16BytesToText share it.
void RunCases(const Case* begin, const Case* end, Text (*decode)(std::string_view)) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    EXPECT_EQ(decode(c->input), c->expected);
  }
}

TEST(UnescapeUnicodeTest, TextsThatCannotBeALiteralGiveTheByteReading) {
  // The expected texts follow the byte reading as little-endian UTF-16: "ab" is U+6261 (扡), "\\\\"
  // is U+5C5C (屜), "\\0" is U+305C (ぜ), and a final odd byte is dropped.
  const Case cases[] = {
      // The bytes 'a' CR read as U+0D61, which code page 936 cannot hold; the odd 'b' is dropped.
      {"a lone CR inside", "a\rb", "?"},
      {"a lone LF", "a\nb", "?"},
      {"a final lone backslash", "ab\\", Cp936("扡")},
      {"three final backslashes", "ab\\\\\\", Cp936("扡屜")},
      {"a backslash before a line break", "ab\\\n", Cp936("扡") + "?"},
      {"U+0000 at the start decodes to nothing", "%u0000", Cp936("甥") + "??"},
      // 0x81 cannot pair with an apostrophe, so the apostrophe would end the literal.
      {"an apostrophe after a lone lead byte", "\x81'z", "?"},
      {"the byte reading sees the rewritten escape", "\\u0041\\", Cp936("甥") + "??"},
      {"an octal zero at the start", "\\0ab", Cp936("ぜ扡")},
  };
  RunCases(std::begin(cases), std::end(cases), UnescapeUnicode);
}

TEST(UnescapeUnicodeTest, Decoding) {
  // Octal escapes take at most three digits, so "\\1234" is 'S' then '4'; a first digit of 4 or
  // more takes two, so "\\400" is a space then '0'.
  const Case cases[] = {
      {"empty", "", ""},
      {"plain text stays", "abc xyz", "abc xyz"},
      {"\\u escapes", "\\u76f4\\u64ad", Cp936("直播")},
      {"\\u escapes in upper case digits", "\\u76F4", Cp936("直")},
      {"capital \\U is not an escape", "\\U76f4", "U76f4"},
      {"an apostrophe survives", "it's 'x'", "it's 'x'"},
      {"a right single quote comes back as an apostrophe", Cp936("it’s"), "it's"},
      {"CR LF survives", "a\r\nb\r\n", "a\r\nb\r\n"},
      {"the placeholder becomes CR LF", "a{$}b", "a\r\nb"},
      {"a leading lone CR is dropped", "\rab", "ab"},
      {"a leading CR LF stays", "\r\nab", "\r\nab"},
      {"%HH", "%41", "A"},
      {"%uHHHH", "%u0041", "A"},
      {"%HH is not UTF-8", "%E4%B8%AD", "???"},
      {"%HH within Latin-1 that code page 936 holds", "%E9", Cp936("é")},
      {"a lone percent stays", "100%", "100%"},
      {"a percent before non-hex stays", "%zz %u12 %1", "%zz %u12 %1"},
      {"escaped slash", "\\/abc", "/abc"},
      {"escaped double quote", "\\\"", "\""},
      {"escaped backslash", "a\\\\b", "a\\b"},
      {"\\n \\t \\r \\b \\f", "\\n\\t\\r\\b\\f", "\n\t\r\b\f"},
      {"\\xHH", "\\x41\\x7a", "Az"},
      {"\\x without two hex digits is the letter", "\\xZZ\\x4", "xZZx4"},
      {"\\v is the letter", "\\v", "v"},
      {"octal escapes", "\\101\\40\\1234", "A S4"},
      {"octal escape of four or more takes two digits", "\\400", " 0"},
      {"\\8 and \\9 are the digits", "\\8\\9", "89"},
      {"an octal zero in the middle ends the text", "a\\0b", "a"},
      {"a backslash before a percent", "\\%41", "A"},
      {"a doubled backslash before u0041", "\\\\u0041", "A"},
      {"U+0000 in the middle ends the text", "x%u0000y", "x"},
      {"characters outside the code page", "\\u0e01|\\ud83d\\ude00|\\ud800", "?|?|?"},
      {"double-byte characters pass through", Cp936("直播\\u4e2d"), Cp936("直播中")},
      {"\\u after a byte the converter reads alone", "\xFF\x5Cu0041\x80\x5Cu4e2d",
       "?A\x80" + Cp936("中")},
      {"\\u after a pair of lead bytes", "\x81\x81\\u0041",
       "\x81\x81"
       "A"},
      {"\\u after three lead bytes: a trail byte", "\xB0\xA1\x81\\u0041", "\xB0\xA1\x81\\u0041"},
      {"an apostrophe before \\u", "'\\u0041'", "'A'"},
      {"a trail byte 0x5C is no backslash", "\x81\x5Cu0041", "\x81\x5Cu0041"},
      {"\\u after 0x80 and a lead byte: a trail byte", "\x80\x81\\u0041", "\x80\x81\\u0041"},
      {"\\u after 0xFF and a lead byte: a trail byte", "\xFF\x81\\u0041", "?\x81\\u0041"},
      {"\\u after a pair whose trail byte is 0x80", "\x81\x80\\u0041",
       "\x81\x80"
       "A"},
      {"a configuration",
       "{\"url\":\"https:\\/\\/cdn.example\\/s.flv?wsSecret=a%3Db\\u0026t=1\","
       "\"name\":\"\\u84dd\\u5149\"}",
       "{\"url\":\"https://cdn.example/s.flv?wsSecret=a=b&t=1\",\"name\":\"" + Cp936("蓝光") +
           "\"}"},
  };
  RunCases(std::begin(cases), std::end(cases), UnescapeUnicode);
}

// The euro sign is the one byte 0x80, so an apostrophe's stand-in (A1 AF) right after it is a
// whole character and turns back into an apostrophe: a quoted literal keeps both its quotes.
TEST(UnescapeUnicodeTest, ApostrophesAfterTheEuroSignComeBack) {
  const Text euro = "\x80";
  const Case cases[] = {
      {"a literal ending in the euro sign", "'\\u8fce\\u20ac'", "'" + Cp936("迎") + euro + "'"},
      {"a literal of the euro sign alone", "'\\u20ac'", "'" + euro + "'"},
      {"a member of a configuration", "{nick:'\\u8fce\\u20ac',\"n\":1}",
       "{nick:'" + Cp936("迎") + euro + "',\"n\":1}"},
      {"the euro sign itself before an apostrophe", euro + "'x'", euro + "'x'"},
      {"the stand-in after the euro sign", euro + Cp936("’"), euro + "'"},
      {"an apostrophe after 0xFF", "\xFF'", "?'"},
  };
  // After 0xFF the converter has no character, so that byte reads as "?" while the apostrophe
  // after it survives.
  RunCases(std::begin(cases), std::end(cases), UnescapeUnicode);
}

// Without a backslash or percent the output is only the converter's reading: 0x81 before 0x09 has
// no character, so the lead byte alone becomes "?" and the tab stays.
TEST(UnescapeUnicodeTest, TextWithoutEscapesComesBackAsTheConverterReadsIt) {
  // The bytes pinned: a character comes back as it was (glibc's CP936 reads these characters
  // alike), and what the code page cannot read becomes one "?".
  const Case cases[] = {
      {"a pair whose trail byte is a letter", "\x81\x41z", "\x81\x41z"},  // U+4E04
      {"a lead byte before a control character", "a\x81\x09z", "a?\x09z"},
      {"a lead byte at the end", "ab\x81", "ab?"},
      {"byte 0x80", "a\x80z", "a\x80z"},  // the euro sign
      {"byte 0xFF", "\xFFz", "?z"},
      {"a pair without a character", "\xA2\xA0z", "?z"},
      {"runs of both kinds",
       "ab\xD6\xB1\xB2\xA5"
       "cd\xD6\xD0"
       "e",
       "ab\xD6\xB1\xB2\xA5"
       "cd\xD6\xD0"
       "e"},  // ab直播cd中e
  };
  RunCases(std::begin(cases), std::end(cases), UnescapeUnicode);
}

TEST(UnescapeUnicodeTest, InputEndsAtItsFirstZeroByte) {
  EXPECT_EQ(UnescapeUnicode(std::string("\\u0041\0\\u0042", 13)), "A");
}

// Byte pairs are read as little-endian UTF-16 units: F4 76 AD 64 are U+76F4 and U+64AD, written as
// 直播 in code page 936; FF FE is skipped only as the first unit.
TEST(Utf16BytesToTextTest, Reading) {
  const Case cases[] = {
      {"empty", "", ""},
      {"one byte alone is dropped", "A", ""},
      {"little-endian units", std::string("A\0B\0", 4), "AB"},
      {"an odd final byte is dropped", std::string("A\0B", 3), "A"},
      {"a leading byte-order mark is skipped",
       std::string("\xFF\xFE"
                   "A\0",
                   4),
       "A"},
      {"a byte-order mark elsewhere is a character", std::string("A\0\xFF\xFE", 4), "A?"},
      {"a big-endian mark is no mark",
       std::string("\xFE\xFF"
                   "A\0",
                   4),
       "?A"},
      {"double-byte characters", "\xF4\x76\xAD\x64", Cp936("直播")},
      {"U+0000 ends the text", std::string("A\0\0\0B\0", 6), "A"},
      {"an unpaired surrogate",
       std::string("\x3D\xD8"
                   "A\0",
                   4),
       "?A"},
      {"a surrogate pair is one character", "\x3D\xD8\x00\xDE", "?"},
  };
  // 3D D8 00 DE is U+D83D U+DE00, one character outside the code page, so one "?" comes back,
  // while an unpaired surrogate before 'A' gives "?A".
  RunCases(std::begin(cases), std::end(cases), Utf16BytesToText);
}

}  // namespace
}  // namespace quillane
