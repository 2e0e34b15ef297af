// The primitive text operations: byte positions from 1, -1 for not found, searches that never
// start on a trail byte, cuts that count plain bytes. Lead bytes are 0x81 to 0xFE; 0x80 (the
// euro sign) and 0xFF are characters of one byte.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "text/TextOps.h"

namespace quillane::text {
namespace {

// A double-byte character whose trail byte is the ASCII letter A (0x41): 0x81 0x41.
const std::string kTrailA = "\x81\x41";
// 啊 (B0 A1): its trail byte equals the lead of the full-width space A1 A1.
const std::string kAh = "\xB0\xA1";
// The euro sign, one byte; and 0xFF, a byte that is no character but stands alone as well.
const std::string kEuro = "\x80";
const std::string kFF = "\xFF";
// 热 (C8 C8) and 户 (BB A7): 户 ends in A7, so a quote after it is a byte of its own.
const std::string kHot = "\xC8\xC8";
const std::string kHousehold = "\xBB\xA7";
// ’ (A1 AF), the apostrophe's stand-in while text is decoded.
const std::string kRightQuote = "\xA1\xAF";

struct FindCase {
  std::string text;
  std::string sought;
  int start;
  bool ignoreCase;
  int expected;
};

TEST(Find, PositionsStartsCaseAndDoubleByteCharacters) {
  const std::vector<FindCase> cases = {
      {"abc", "b", 1, false, 2},
      {"abc", "b", 3, false, -1},
      {"abc", "b", 0, false, 2},
      {"abc", "b", -5, false, 2},
      {"abc", "b", 4, false, -1},  // start beyond the length
      {"abc", "", 1, false, 1},
      {"", "", 1, false, -1},
      {"", "a", 1, false, -1},
      {"abc", "abcd", 1, false, -1},
      {"\xB0\xA1\x41", "\xA1", 1, false, -1},  // only a trail byte holds A1
      {"\xB0\xA1\x41", "A", 1, false, 3},
      {kTrailA + "A", "A", 1, false, 3},  // the first A is a trail byte
      {"xabc", "ABC", 1, true, 2},
      {"xabc", "ABC", 1, false, -1},
      {"\xB0\xA1", "\xB0\xA1", 1, true, 1},
      {"\xD6\xB1\xD6\xD1", "\xD6\xD1", 1, false, 3},
      {"\xB1\xD6\xB1", "\xD6\xB1", 1, false, -1},  // would start on a trail byte
      {"a\xB1\xD6\xB1\xD6", "\xB1\xD6", 2, false, 2},
      {"\xB1\xB1\xB1\xB1\xB1\xB1", "\xB1\xB1", 2, false, 3},
      // 0x80 and 0xFF stand alone: the byte after them starts a character.
      {kEuro + "A", "A", 1, false, 2},
      {kFF + "A", "A", 1, false, 2},
      {kEuro + "A", "A", 2, false, 2},
      {kEuro + kRightQuote, kRightQuote, 1, false, 2},
      {kFF + kRightQuote, kRightQuote, 1, false, 2},
      {kEuro + kEuro + "A", "A", 1, false, 3},
      {kEuro + "a", "A", 1, true, 2},
      {kFF + "a", "A", 1, true, 2},
      // A lead byte right after them pairs with the byte after it.
      {kEuro + "\x81\x41" + "A", "A", 1, false, 4},
      {kFF + "\x81\x41" + "A", "A", 1, false, 4},
      // As a trail byte, 0x80 and 0xFF still belong to the pair before them.
      {"\x81\x80" + std::string("A"), "\x80" + std::string("A"), 1, false, -1},
      {"\xFE\xFF" + std::string("A"), "A", 1, false, 3},
      // 0x81 and 0xFE are the first and the last lead byte.
      {"\x81" + std::string("AA"), "A", 1, false, 3},
      {"\xFE" + std::string("AA"), "A", 1, false, 3},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE("text=" + c.text + " sought=" + c.sought + " start=" + std::to_string(c.start));
    EXPECT_EQ(Find(c.text, c.sought, c.start, c.ignoreCase), c.expected);
  }
}

TEST(Find, DoubleByteCharactersAreNeverFolded) {
  // 0xC1 0xC2 and 0xE1 0xE2 differ by 0x20 in both bytes, as A and a do.
  EXPECT_EQ(Find("\xC1\xC2", "\xE1\xE2", 1, true), -1);
  // A trail byte that happens to be a letter is not folded either.
  EXPECT_EQ(Find("x\xC1\x61", "\xC1\x41", 1, true), -1);
  EXPECT_EQ(Find("x\xC1\x61Q", "\xC1\x61q", 1, true), 2);
}

TEST(FindFromEnd, TheLastOccurrenceBeforeTheStart) {
  struct Case {
    std::string text;
    std::string sought;
    std::optional<int> start;
    int expected;
  };
  const std::vector<Case> cases = {
      {"abcabc", "bc", std::nullopt, 5},
      {"abcabc", "bc", 6, 2},  // must lie wholly within the first five bytes
      {"abcabc", "bc", 7, 5},
      {"abcabc", "bc", 1, -1},
      {"abcabc", "bc", -3, -1},
      {"abcabc", "x", std::nullopt, -1},
      {"abc", "", std::nullopt, 1},
      {"", "", std::nullopt, -1},
      {"A" + kTrailA, "A", std::nullopt, 1},  // the last A is a trail byte
      {"abc", "c", 100, 3},
      {"A" + kEuro + "A", "A", std::nullopt, 3},
      {"A" + kFF + "A", "A", std::nullopt, 3},
      {"A" + kEuro + "\x81\x41", "A", std::nullopt, 1},
      {kEuro + "\"" + kEuro + "\"", "\"", 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.sought);
    EXPECT_EQ(FindFromEnd(c.text, c.sought, c.start), c.expected);
  }
}

TEST(Cuts, LeftRightMiddleCountPlainBytes) {
  EXPECT_EQ(Left("abc", 0), "");
  EXPECT_EQ(Left("abc", -1), "");
  EXPECT_EQ(Left("abc", 2), "ab");
  EXPECT_EQ(Left("abc", 9), "abc");
  EXPECT_EQ(Left(kAh, 1), "\xB0");  // cuts a character in two
  EXPECT_EQ(Right("abc", 2), "bc");
  EXPECT_EQ(Right("abc", 0), "");
  EXPECT_EQ(Right("abc", 9), "abc");
  EXPECT_EQ(Middle("abcdef", 5, 10), "ef");
  EXPECT_EQ(Middle("abc", 0, 2), "");
  EXPECT_EQ(Middle("abc", 4, 1), "");
  EXPECT_EQ(Middle("abc", 2, 0), "");
  EXPECT_EQ(Middle("abc", 2, 1), "b");
  EXPECT_EQ(Middle("abc", 1, std::numeric_limits<int>::max()), "abc");
}

TEST(Replace, StartCountCaseAndDoubleByteCharacters) {
  struct Case {
    std::string text, sought, replacement;
    int start, maxCount;
    bool caseSensitive;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a\r\nb\r\nc\r\n", "\r\n", "{$}", 1, -1, true, "a{$}b{$}c{$}"},
      {"aaa", "aa", "b", 1, -1, true, "ba"},
      {"abab", "ab", "x", 2, -1, true, "abx"},  // scan starts at position 2
      {"abab", "ab", "x", 1, 1, true, "xab"},
      {"abab", "AB", "x", 1, -1, false, "xx"},
      {"abab", "AB", "x", 1, -1, true, "abab"},
      {"", "a", "b", 1, -1, true, ""},
      {"abc", "", "x", 1, -1, true, "abc"},
      {kTrailA + "A", "A", "-", 1, -1, true, kTrailA + "-"},
      {"abc", "b", "", 1, -1, true, "ac"},
      {"abc", "b", "x", 9, -1, true, "abc"},
      // A quality name "热€户" and "热€" with its quotes removed: no quote may stay behind.
      {"\"" + kHot + kEuro + kHousehold + "\"", "\"", "", 1, -1, true, kHot + kEuro + kHousehold},
      {"\"" + kHot + kEuro + "\"", "\"", "", 1, -1, true, kHot + kEuro},
      {"\"" + kFF + "\"", "\"", "", 1, -1, true, kFF},
      // The apostrophe's stand-in after the euro sign turns back into an apostrophe.
      {"'" + kEuro + kRightQuote, kRightQuote, "'", 1, -1, true, "'" + kEuro + "'"},
      {kEuro + "ab" + kEuro + "AB", "AB", "x", 1, -1, false, kEuro + "x" + kEuro + "x"},
      {kEuro + "\x81\x22\"", "\"", "", 1, -1, true, kEuro + "\x81\x22"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.sought);
    EXPECT_EQ(Replace(c.text, c.sought, c.replacement, c.start, c.maxCount, c.caseSensitive),
              c.expected);
  }
}

TEST(Split, PiecesAroundEverySeparator) {
  using Pieces = std::vector<std::string>;
  struct Case {
    std::string text, separator;
    int maxPieces;
    Pieces expected;
  };
  const std::vector<Case> cases = {
      {"a,,b,", ",", -1, {"a", "", "b"}},
      {",a", ",", -1, {"", "a"}},
      {"", ",", -1, {}},
      {"a,b", "", -1, {"a,b"}},
      {"a,b,c", ",", 2, {"a", "b"}},  // the rest is dropped
      {",", ",", -1, {""}},
      {"a; b; c", "; ", -1, {"a", "b", "c"}},
      {kTrailA + "A", "A", -1, {kTrailA}},
      {"\x81,a,b", ",", -1, {"\x81,a", "b"}},  // 0x2C as a trail byte is no separator
      {"a" + kEuro + ",b", ",", -1, {"a" + kEuro, "b"}},
      {kFF + ",b,", ",", -1, {kFF, "b"}},
      {kEuro + "; " + kFF + "; c", "; ", -1, {kEuro, kFF, "c"}},
      {kEuro + "\x81,a,b", ",", -1, {kEuro + "\x81,a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.separator);
    EXPECT_EQ(Split(c.text, c.separator, c.maxPieces), c.expected);
  }
}

TEST(Spaces, TrimAndRemoveTouchOnlyAsciiAndFullWidthSpaces) {
  const std::string fullWidthSpace = "\xA1\xA1";
  EXPECT_EQ(TrimBoth("  a b  "), "a b");
  EXPECT_EQ(TrimBoth("\ta\t"), "\ta\t");
  EXPECT_EQ(TrimBoth("\r\na\r\n"), "\r\na\r\n");
  EXPECT_EQ(TrimBoth(fullWidthSpace + "a" + fullWidthSpace + " "), "a");
  EXPECT_EQ(TrimBoth("   "), "");
  EXPECT_EQ(TrimBoth(""), "");
  // 啊 ends in A1; followed by A1 it must not be read as a full-width space.
  EXPECT_EQ(TrimBoth(kAh + "\xA1"), kAh + "\xA1");
  EXPECT_EQ(TrimBoth("x" + kAh + fullWidthSpace), "x" + kAh);
  EXPECT_EQ(RemoveSpaces(" a b" + fullWidthSpace + "c "), "abc");
  EXPECT_EQ(RemoveSpaces("\x81 x"), "\x81 x");  // 0x20 as a trail byte stays
}

TEST(Spaces, ASpaceAfterTheEuroSignOrFFIsASpace) {
  const std::string fullWidthSpace = "\xA1\xA1";
  struct Case {
    std::string text, trimmed, withoutSpaces;
  };
  const std::vector<Case> cases = {
      {"a" + kEuro + " ", "a" + kEuro, "a" + kEuro},
      {"a" + kFF + " ", "a" + kFF, "a" + kFF},
      {kEuro + fullWidthSpace, kEuro, kEuro},
      {kFF + fullWidthSpace + "x ", kFF + fullWidthSpace + "x", kFF + "x"},
      {" " + kEuro + " " + kEuro + " ", kEuro + " " + kEuro, kEuro + kEuro},
      // After a lead byte the space is still a trail byte.
      {kEuro + "\x81 ", kEuro + "\x81 ", kEuro + "\x81 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TrimBoth(c.text), c.trimmed);
    EXPECT_EQ(RemoveSpaces(c.text), c.withoutSpaces);
  }
}

TEST(Numbers, ToIntegerActsAsAtoiWithFullWidthFolding) {
  struct Case {
    std::string text;
    std::int32_t expected;
  };
  const std::vector<Case> cases = {
      {"12abc", 12},
      {"", 0},
      {"-7", -7},
      {"+7", 7},
      {"  \t\n42", 42},
      {"abc", 0},
      {"\xA3\xB1\xA3\xB2", 12},          // full-width 1 2
      {"\xA1\xA1\xA3\xAD\xA3\xB3", -3},  // full-width space, minus, 3
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"2147483648", 2147483647},  // saturates
      {"12345678901234567890", 2147483647},
      {"-12345678901234567890", std::numeric_limits<std::int32_t>::min()},
      {"1.9", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ToInteger(c.text), c.expected);
  }
}

TEST(Numbers, ToNumberActsAsAtof) {
  struct Case {
    std::string text;
    double expected;
  };
  const std::vector<Case> cases = {
      {"1.5", 1.5},
      {" -2.25x", -2.25},
      {"", 0},
      {"abc", 0},
      {"1e3", 1000},
      {".5", 0.5},
      {"0x10", 16},
      {"\xA3\xB2\xA3\xAE\xA3\xB5", 2.5},
      {"1e-400", 0},
      {"+3", 3},
      {"12abc", 12},
      // One sign only, as atof reads it.
      {"--5", 0},
      {"+-5", 0},
      {"-+5", 0},
      {"++5", 0},
      {"- 5", 0},
      {"-0x10", -16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(ToNumber(c.text), c.expected);
  }
  EXPECT_TRUE(std::isinf(ToNumber("1e400")));
  EXPECT_LT(ToNumber("-1e400"), 0);
}

TEST(Numbers, RealToIntegerTruncatesAndSaturates) {
  EXPECT_EQ(RealToInteger(2.9), 2);
  EXPECT_EQ(RealToInteger(-2.9), -2);
  EXPECT_EQ(RealToInteger(1e300), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(RealToInteger(-1e300), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(RealToInteger(std::numeric_limits<double>::infinity()),
            std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(RealToInteger(std::nan("")), 0);
  EXPECT_EQ(RealToInteger(2147483646.7), 2147483646);
}

TEST(Numbers, TextFormsMatchPrintf) {
  EXPECT_EQ(IntegerToText(0), "0");
  EXPECT_EQ(IntegerToText(-42), "-42");
  EXPECT_EQ(IntegerToText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
  struct Case {
    double value;
    std::string expected;  // printf("%.13g")
  };
  const std::vector<Case> cases = {
      {2000.0, "2000"},
      {0.5, "0.5"},
      {1e21, "1e+21"},
      {1234567890123.0, "1234567890123"},
      {12345678901234.0, "1.234567890123e+13"},
      {-0.0001, "-0.0001"},
      {1e-5, "1e-05"},
      {0.1 + 0.2, "0.3"},
      {2.5e-300, "2.5e-300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(RealToText(c.value), c.expected);
  }
}

TEST(Bytes, ConversionsAndCodes) {
  EXPECT_EQ(BytesToText(std::string("ab\0cd", 5)), "ab");
  EXPECT_EQ(BytesToText(""), "");
  EXPECT_EQ(TextToBytes("abc"), "abc");
  EXPECT_EQ(CharFromCode(65), "A");
  EXPECT_EQ(CharFromCode(0), "");
  EXPECT_EQ(CharFromCode(0xB0), "\xB0");
  EXPECT_EQ(CharFromCode(256), "");
  EXPECT_EQ(CharCode("A"), 65);
  EXPECT_EQ(CharCode("\xB0", 1), -80);
  EXPECT_EQ(CharCode("abc", 0), 0);
  EXPECT_EQ(CharCode("abc", 4), 0);
  EXPECT_EQ(BlankText(3), "   ");
  EXPECT_EQ(BlankText(0), "");
  EXPECT_EQ(BlankBytes(2), std::string(2, '\0'));
  EXPECT_EQ(BlankBytes(-1), "");
}

TEST(Case, OnlyAsciiLettersChange) {
  // C1 E1: a double-byte character whose trail byte is a Latin-1 letter; 81 41: trail byte 'A'.
  EXPECT_EQ(ToLower("AbC" + kTrailA), "abc" + kTrailA);
  EXPECT_EQ(ToUpper("aBc\x81\x61z"), "ABC\x81\x61Z");
  EXPECT_EQ(ToUpper("i"), "I");
  EXPECT_EQ(ToLower("I"), "i");
  // A letter after the euro sign or 0xFF is a letter of its own.
  EXPECT_EQ(ToUpper(kEuro + "a" + kFF + "b"), kEuro + "A" + kFF + "B");
  EXPECT_EQ(ToLower(kEuro + "A" + kFF + "B"), kEuro + "a" + kFF + "b");
  EXPECT_EQ(ToUpper(kEuro + "\x81\x61"), kEuro + "\x81\x61");
}

}  // namespace
}  // namespace quillane::text
