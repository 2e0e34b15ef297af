// Crossings between UTF-8, UTF-16 and code page 936, checked row for row against glibc's CP936
// converter, which holds the vendor mapping table of the code page.

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <string>
#include <vector>

#include "text/CodePage.h"
#include "text/GlibcCp936.h"

namespace quillane {
namespace {

// Builds UTF-8 by way of UTF-16: U+1F600 gives 0xF600 after the subtraction, so the high half is
// D800+0x3D = D83D and the low half is DC00+0x200 = DE00.
std::string Utf8Of(char32_t cp) {
  std::u16string wide;
  if (cp < 0x10000) {
    wide.push_back(static_cast<char16_t>(cp));
  } else {
    wide.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
    wide.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
  }
  return WideToCodePage(wide, kCodePageUtf8);
}

// Walks every BMP code point from 1, skipping surrogates. Whatever the reference cannot encode
// must come out as a single "?", on both the UTF-16 and the UTF-8 path.
TEST(CodePage, EveryBmpCharacterFollowsTheVendorTable) {
  const GlibcCp936 reference;
  ASSERT_TRUE(reference.Opened()) << "glibc has no CP936 converter";
  std::size_t withRow = 0;
  for (char32_t cp = 1; cp < 0x10000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const auto bytes = reference.Encode(cp);
    if (bytes) ++withRow;
    // When the reference has no bytes for a code point, the expected result is "?".
    const std::string expected = bytes.value_or("?");
    const std::u16string wide(1, static_cast<char16_t>(cp));
    ASSERT_EQ(WideToCodePage(wide), expected) << "U+" << std::hex << static_cast<unsigned>(cp);
    ASSERT_EQ(Utf8ToGbk(Utf8Of(cp)), expected) << "U+" << std::hex << static_cast<unsigned>(cp);
  }
  // The table has a row for U+0000, but the loop starts at 1, so one row is never counted.
  EXPECT_EQ(withRow, GlibcCp936::kRows - 1) << "every row but U+0000's";
}

TEST(CodePage, EveryTableRowDecodesBack) {
  const auto rows = GlibcCp936().Rows();
  ASSERT_EQ(rows.size(), GlibcCp936::kRows);
  for (const auto& [bytes, cp] : rows) {
    // A zero ends the text in these converters, so U+0000's row cannot round-trip and is skipped.
    if (cp == 0) continue;
    ASSERT_EQ(GbkToWide(bytes), std::u16string(1, static_cast<char16_t>(cp)))
        << "U+" << std::hex << static_cast<unsigned>(cp);
    ASSERT_EQ(GbkToUtf8(bytes), Utf8Of(cp));
  }
}

// glibc's converter, with "?" for what it cannot take, as the reference on a mixed page.
std::string IconvUtf8ToCp936(const std::string& input) {
  // Converts through a 4096-byte buffer. E2BIG only means the buffer is full, so the loop
  // continues. Any other failure writes one "?" and skips the refused lead byte with its
  // continuation bytes.
  iconv_t cd = iconv_open("CP936", "UTF-8");
  std::string out;
  char buffer[4096];
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    const size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, outPtr);
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      out.push_back('?');
      ++in;  // one byte at a time; the test input has only valid sequences
      --inLeft;
      // Skip the rest of a multi-byte sequence glibc refused (an unmappable character).
      while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80) {
        ++in;
        --inLeft;
      }
    }
  }
  iconv_close(cd);
  return out;
}

TEST(CodePage, AgreesWithGlibcOnAMixedPage) {
  std::string page;
  // Mixes characters CP936 has with characters it lacks, so both the mapped pairs and the "?"
  // places must match glibc.
  for (char32_t cp : {U'<', U'直', U'播', U'é', U'€', U'😀', U'ñ', U'中', U'ー', U'한', U'’'}) {
    page += Utf8Of(cp);
    page += "abc ";
  }
  EXPECT_EQ(Utf8ToGbk(page), IconvUtf8ToCp936(page));
}

TEST(Utf8ToGbk, MappedUnmappableAndInvalidInput) {
  struct Case {
    std::string name, input, expected;
  };
  // The number of "?" follows the maximal-subpart rule. E7 9B is one cut sequence, so one "?". C0
  // can never start a sequence, so C0 AF gives two. A0 cannot follow ED, so ED A0 80 gives three,
  // and F4 90 80 80 gives four.
  const std::vector<Case> cases = {
      {"直播", "\xE7\x9B\xB4\xE6\x92\xAD", "\xD6\xB1\xB2\xA5"},
      {"empty", "", ""},
      {"ascii", "<a href=\"x\">", "<a href=\"x\">"},
      {"lone FF",
       "a\xFF"
       "b",
       "a?b"},
      {"lone continuation", "\x80", "?"},
      {"truncated 3-byte", "\xE7\x9B", "?"},  // one maximal subpart, one "?"
      {"truncated then ascii",
       "\xE7\x9B"
       "A",
       "?A"},
      {"overlong", "\xC0\xAF", "??"},
      {"surrogate encoded", "\xED\xA0\x80", "???"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "????"},
      {"non-BMP", "\xF0\x9F\x98\x80", "?"},
      {"euro", "\xE2\x82\xAC", "\x80"},
      {"U+FFFD itself", "\xEF\xBF\xBD", "?"},
      {"unmappable", "\xE2\x98\x83", "?"},  // U+2603 SNOWMAN
      {"zero ends the text", std::string("ab\0cd", 5), "ab"},
      {"right single quote", "\xE2\x80\x99", "\xA1\xAF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8ToGbk(c.input), c.expected);
    // The same written over the page itself.
    Text inPlace = c.input;
    // Converting in place must give the same bytes, though the text shrinks: each 3-byte UTF-8
    // character becomes 2 bytes or 1.
    ConvertUtf8ToGbkInPlace(inPlace);
    EXPECT_EQ(inPlace, c.expected);
    // The route through UTF-16 must give the same bytes as the direct route.
    EXPECT_EQ(WideToCodePage(Utf8ToWide(c.input)), c.expected) << "the two halves differ";
  }
}

TEST(Utf8ToGbk, ConvertsTheWholeOfALongInput) {
  std::string input;
  for (int i = 0; i < 100000; ++i)
    input += "\xE7\x9B\xB4x";
  const Text out = Utf8ToGbk(input);
  // Each of the 100000 repeats is 4 bytes in and 3 out, since 直 becomes 2 bytes and x stays 1, so
  // 300000 in all. The last three bytes show that the end was reached.
  ASSERT_EQ(out.size(), 300000u);
  EXPECT_EQ(out.substr(out.size() - 3), "\xD6\xB1x");
}

TEST(Utf8ToWide, CodePages) {
  EXPECT_EQ(Utf8ToWide("\xE7\x9B\xB4"), u"直");
  EXPECT_EQ(Utf8ToWide("\xFF"), u"\uFFFD");
  EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(Utf8ToWide("\xD6\xB1", kCodePage936), u"直");
  // For a code page the converter does not carry, the result is empty rather than a guess.
  EXPECT_EQ(Utf8ToWide("abc", 1252), u"");  // a code page we do not carry
}

TEST(WideToCodePage, SurrogatesAndZero) {
  // A lone surrogate becomes "?", and a valid pair is one character, so it becomes one "?" in
  // CP936. In UTF-8 a pair gives 4 bytes and a lone low half gives U+FFFD.
  EXPECT_EQ(WideToCodePage(u"a\xD800"
                           u"b"),
            "a?b");
  EXPECT_EQ(WideToCodePage(u"\U0001F600"), "?");
  EXPECT_EQ(WideToCodePage(std::u16string(u"ab\0cd", 5)), "ab");
  EXPECT_EQ(WideToCodePage(u"\U0001F600", kCodePageUtf8), "\xF0\x9F\x98\x80");
  EXPECT_EQ(WideToCodePage(u"\xDC00", kCodePageUtf8), "\xEF\xBF\xBD");
}

TEST(GbkToWide, AsciiRunsOfEveryLengthAroundTheWordSize) {
  // ASCII goes eight bytes at a time: texts that end on, before and after such a word.
  for (std::size_t length = 0; length <= 25; ++length) {
    SCOPED_TRACE(length);
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
      text.push_back(static_cast<char>('a' + i % 26));
    EXPECT_EQ(GbkToWide(text), std::u16string(text.begin(), text.end()));
    const std::string withChinese = text + "\xD6\xD0";  // 中 after the run
    EXPECT_EQ(GbkToWide(withChinese), std::u16string(text.begin(), text.end()) + u"\u4E2D");
  }
}

TEST(GbkToWide, InvalidBytesBecomeQuestionMarks) {
  struct Case {
    std::string name, input;
    std::u16string expected;
  };
  // Trail bytes start at 0x40, so "1" (0x31) cannot complete D6; the lead becomes "?" and "1"
  // stays, while 81 41 is one valid pair.
  const std::vector<Case> cases = {
      {"pair", "\xD6\xB1", u"直"},
      {"lead at the end", "a\xD6", u"a?"},
      {"trail below 0x40 stands apart",
       "\xD6"
       "1",
       u"?1"},
      {"FF", "\xFF", u"?"},
      {"0x80 is the euro sign", "\x80", u"€"},
      {"unassigned pair", "\xA2\xA0", u"?"},
      {"trail byte looks like ASCII", "\x81\x41", u"\u4E04"},
      {"zero ends the text", std::string("a\0b", 3), u"a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GbkToWide(c.input), c.expected);
    // The detour through UTF-8 must decode to the same UTF-16 text, "?" marks included.
    EXPECT_EQ(Utf8ToWide(GbkToUtf8(c.input)), c.expected);
  }
}

}  // namespace
}  // namespace quillane
