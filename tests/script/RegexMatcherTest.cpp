// RegexMatcher over code page 936 subjects: flags, line breaks, numbering, positions, groups.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "script/RegexMatcher.h"
#include "text/Literals.h"

namespace quillane {
namespace {

// The euro sign, one byte of code page 936; and 0xFF, no character, which stands alone too.
const Text kEuro = "\x80";
// Both constants are put in front of ASCII text to check that the next byte starts a new
// character. With "a" after either one, the match lies at offset 1.
const Text kFF = "\xFF";

// An empty {} gives case-insensitive, multiline, global matching with the quote token left as
// written. Each table entry overrides only the fields it names, for example {.global = false}.
struct Flags {
  bool caseSensitive = false;
  bool multiline = true;
  bool global = true;
  bool replaceQuoteToken = false;
};

// Spreads the flags over Create's positional arguments in the order caseSensitive, multiline,
// global, replaceQuoteToken, so the tables can name flags instead of passing bare bools.
bool CreateWith(RegexMatcher& matcher, const Text& pattern, const Text& subject, Flags flags) {
  return matcher.Create(pattern, subject, flags.caseSensitive, flags.multiline, flags.global,
                        flags.replaceQuoteToken);
}

// Match numbers run from 1 to MatchCount inclusive, so the loop starts at 1. An empty vector means
// no match was found.
std::vector<Text> AllMatches(const RegexMatcher& matcher) {
  std::vector<Text> texts;
  for (int i = 1; i <= matcher.MatchCount(); ++i)
    texts.push_back(matcher.MatchText(i));
  return texts;
}

// A fresh matcher has no result. Counts are 0, texts are empty, and a position out-parameter is
// overwritten with -1; it is preset to 7 so that a position left untouched would show.
TEST(RegexMatcherTest, BeforeAnyCreateEverythingIsEmpty) {
  RegexMatcher matcher;
  int position = 7;
  EXPECT_EQ(matcher.MatchCount(), 0);
  EXPECT_EQ(matcher.SubMatchCount(), 0);
  EXPECT_EQ(matcher.GetPattern(), "");
  EXPECT_EQ(matcher.MatchText(1, &position), "");
  EXPECT_EQ(position, -1);
  position = 7;
  EXPECT_EQ(matcher.SubMatchText(1, 1, &position), "");
  EXPECT_EQ(position, -1);
  // With no result at all, Replace gives the empty text, not a copy of some subject.
  EXPECT_EQ(matcher.Replace("x"), "");
}

TEST(RegexMatcherTest, InvalidPatternGivesNoResult) {
  // Each pattern fails to compile: an unclosed group, reversed repeat bounds, a reversed range, an
  // unfinished named group, a trailing backslash. Create is false and no matches remain.
  for (const Text pattern : {"(", "a{2,1}", "[z-a]", "(?<", "\\"}) {
    SCOPED_TRACE(pattern);
    RegexMatcher matcher;
    EXPECT_FALSE(matcher.Create(pattern, "a(b"));
    EXPECT_EQ(matcher.MatchCount(), 0);
    EXPECT_EQ(matcher.SubMatchCount(), 0);
    EXPECT_EQ(matcher.MatchText(1), "");
    // Here Replace gives the empty text. This differs from a valid pattern that finds nothing,
    // which returns the subject unchanged.
    EXPECT_EQ(matcher.Replace("x"), "");
    // The expression is still held, as written.
    EXPECT_EQ(matcher.GetPattern(), pattern);
  }
}

TEST(RegexMatcherTest, InvalidPatternAfterAValidOneDropsTheOldResult) {
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.Create("a", "aaa"));
  ASSERT_EQ(matcher.MatchCount(), 3);
  // A failed Create clears the three earlier matches instead of leaving them readable.
  EXPECT_FALSE(matcher.Create("(", "aaa"));
  EXPECT_EQ(matcher.MatchCount(), 0);
  EXPECT_EQ(matcher.MatchText(1), "");
}

TEST(RegexMatcherTest, NumbersOutOfRangeGiveEmptyText) {
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.Create("(a)(b)", "ab ab"));
  ASSERT_EQ(matcher.MatchCount(), 2);
  ASSERT_EQ(matcher.SubMatchCount(), 2);
  struct Case {
    int match;
    int group;  // 0: MatchText
  };
  // Match numbers 0, -1 and 3 fall outside 1..2, and group numbers 3, -1 and 99 fall outside 1..2.
  // Each case must give empty text and position -1.
  const Case cases[] = {{0, 0}, {-1, 0}, {3, 0}, {1, 3}, {1, 0 - 1}, {0, 1}, {3, 1}, {1, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "match " << c.match << " group " << c.group);
    int position = 5;
    // Group 0 selects MatchText and any other number selects SubMatchText, so one table covers
    // both accessors.
    const Text text = c.group == 0 ? matcher.MatchText(c.match, &position)
                                   : matcher.SubMatchText(c.match, c.group, &position);
    EXPECT_EQ(text, "");
    EXPECT_EQ(position, -1);
  }
  // SubMatchText with group 0 is out of range as well (groups count from 1).
  EXPECT_EQ(matcher.SubMatchText(1, 0), "");
}

TEST(RegexMatcherTest, NoMatchIsASuccessWithZeroMatches) {
  RegexMatcher matcher;
  // A pattern that compiles but finds nothing is a success. Create is true and Replace returns
  // "abc" unchanged, which sets this apart from an invalid pattern.
  EXPECT_TRUE(matcher.Create("xyz", "abc"));
  EXPECT_EQ(matcher.MatchCount(), 0);
  EXPECT_EQ(matcher.SubMatchCount(), 0);
  EXPECT_EQ(matcher.GetPattern(), "xyz");
  EXPECT_EQ(matcher.Replace("q"), "abc");
}

// Which texts a pattern finds under which flags.
TEST(RegexMatcherTest, FlagsAndLineBreaks) {
  struct Case {
    const char* name;
    Text pattern;
    Text subject;
    Flags flags;
    std::vector<Text> matches;
  };
  // Worked cases. "aa" over "aaaaa" gives two matches, because scanning resumes at each match end
  // and the fifth "a" is left over. "x*" over "ab" gives three empty matches: before a, before b
  // and at the end. Over one double-byte character it gives two, since its two bytes are one
  // character. The zero-byte subject is built with length 5, yet only the first "ab" is found.
  const Case cases[] = {
      {"case ignored by default", "abc", "xABCx", {}, {"ABC"}},
      {"case sensitive", "abc", "xABCx", {.caseSensitive = true}, {}},
      {"case sensitive, same case", "abc", "xabcx", {.caseSensitive = true}, {"abc"}},
      {"global by default, left to right", "a.", "abacad", {}, {"ab", "ac", "ad"}},
      {"not global: the first match only", "a.", "abacad", {.global = false}, {"ab"}},
      {"matches never overlap", "aa", "aaaaa", {}, {"aa", "aa"}},
      {"lazy dot stops at CR LF", "a.*?b", "a\r\nb", {}, {}},
      {"white space spans CR LF", "a\\s+b", "a\r\nb", {}, {"a\r\nb"}},
      {"dot never matches a lone CR", "a.b", "a\rb", {}, {}},
      {"dot never matches a lone LF", "a.b", "a\nb", {}, {}},
      {"dot matches a tab", "a.b", "a\tb", {}, {"a\tb"}},
      {"lazy stops at the first fit", "<.*?>", "<a><b>", {}, {"<a>", "<b>"}},
      {"greedy takes the line", "<.*>", "<a><b>\n<c>", {}, {"<a><b>", "<c>"}},
      {"multiline: ^ after CR LF", "^b", "a\r\nb", {}, {"b"}},
      {"multiline: ^ after a lone CR", "^b", "a\rb", {}, {"b"}},
      {"multiline: $ before CR LF", "a$", "a\r\nb", {}, {"a"}},
      {"single line: ^ only at the start", "^b", "a\r\nb", {.multiline = false}, {}},
      {"single line: $ not before a line break", "a$", "a\r\nb", {.multiline = false}, {}},
      {"single line: $ not before a final LF", "b$", "a\nb\n", {.multiline = false}, {}},
      {"single line: $ at the very end", "b$", "a\nb", {.multiline = false}, {"b"}},
      {"\\d is the ASCII digits only", "\\d+", "12" + Cp936("１２") + "3", {}, {"12", "3"}},
      {"\\s takes CR, LF, tab, space", "x\\s+y", "x \t\r\n y", {}, {"x \t\r\n y"}},
      {"a double-byte character is one character", "^.$", Cp936("直"), {}, {Cp936("直")}},
      {"classes of double-byte characters",
       Cp936("[直播]+"),
       Cp936("看直播吧"),
       {},
       {Cp936("直播")}},
      {"quantifiers count characters", Cp936("播.{2}"), Cp936("直播中文字"), {}, {Cp936("播中文")}},
      {"\\u escapes name characters", "\\u76f4", Cp936("直播"), {}, {Cp936("直")}},
      {"empty matches step one character on", "x*", "ab", {}, {"", "", ""}},
      {"empty match after a double-byte character", "x*", Cp936("直"), {}, {"", ""}},
      {"subject ends at a zero byte", "ab", std::string("ab\0ab", 5), {}, {"ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegexMatcher matcher;
    ASSERT_TRUE(CreateWith(matcher, c.pattern, c.subject, c.flags));
    // The whole list is compared, so both the order and the count of matches count.
    EXPECT_EQ(AllMatches(matcher), c.matches);
  }
}

TEST(RegexMatcherTest, QuoteTokenStandsForADoubleQuoteWhenAsked) {
  const Text pattern = Cp936("href=#引号(.*?)#引号");
  const Text subject = "<a href=\"one\"> <a href=\"two\">";
  RegexMatcher matcher;
  // With the flag, each token in the pattern becomes a double quote before compiling, and
  // GetPattern reports the rewritten pattern rather than the one passed in.
  ASSERT_TRUE(CreateWith(matcher, pattern, subject, {.replaceQuoteToken = true}));
  EXPECT_EQ(matcher.GetPattern(), "href=\"(.*?)\"");
  ASSERT_EQ(matcher.MatchCount(), 2);
  EXPECT_EQ(matcher.SubMatchText(1, 1), "one");
  EXPECT_EQ(matcher.SubMatchText(2, 1), "two");

  // Without the flag the token is matched as its own characters.
  ASSERT_TRUE(CreateWith(matcher, pattern, subject, {}));
  EXPECT_EQ(matcher.GetPattern(), pattern);
  // The subject holds real quotes, not the token's own characters, so the literal token finds
  // nothing.
  EXPECT_EQ(matcher.MatchCount(), 0);
  ASSERT_TRUE(CreateWith(matcher, pattern, Cp936("href=#引号x#引号"), {}));
  EXPECT_EQ(matcher.SubMatchText(1, 1), "x");
}

TEST(RegexMatcherTest, PositionsAreByteOffsetsInTheCodePageText) {
  struct Case {
    const char* name;
    Text pattern;
    Text subject;
    int matchIndex;
    Text text;
    int position;
  };
  // Positions count bytes of the encoded subject. In "直播abc" the two double-byte characters take
  // bytes 0 to 3, so "abc" is at 4. The second "播" of "直播直播" is at 2+2+2 = 6. In the
  // lone-lead-byte case, 0x81 and "0" count as one byte each, putting "a" at 2. "$" after "直" is
  // at 2, just past its two bytes.
  const Case cases[] = {
      {"ASCII subject", "c", "abc", 1, "c", 2},
      {"after two double-byte characters", "abc", Cp936("直播abc"), 1, "abc", 4},
      {"a double-byte match", Cp936("播"), Cp936("直播直播"), 2, Cp936("播"), 6},
      {"a lone lead byte is one character", "a",
       "\x81\x30"
       "a",
       1, "a", 2},
      {"byte 0x80 is one character", "a",
       "\x80"
       "a",
       1, "a", 1},
      {"byte 0xFF is one character", "a", kFF + "a", 1, "a", 1},
      {"an empty match at the end", "$", Cp936("直"), 1, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.Create(c.pattern, c.subject));
    // Preset to -2, which differs from both a real offset and the -1 for "not found", so an
    // unwritten position shows up.
    int position = -2;
    EXPECT_EQ(matcher.MatchText(c.matchIndex, &position), c.text);
    EXPECT_EQ(position, c.position);
  }
}

TEST(RegexMatcherTest, GroupPositionIsTheFirstOccurrenceFromTheMatchStart) {
  struct Case {
    const char* name;
    Text pattern;
    Text subject;
    Flags flags;
    Text text;
    int position;
  };
  // The reported group position is where the group's text first occurs searching from the match
  // start, not necessarily where the group matched. In "aa", "a(a)" captured at 1, but "a" already
  // occurs at 0. Case-insensitive matching finds "b" at 0 in "Bb", while case-sensitive finds it
  // at 1. In "热€\"" the quote is at 2+1 = 3. A group that took no part and an empty capture both
  // give -1.
  const Case cases[] = {
      {"the group's text occurs earlier in the match", "a(a)", "aa", {}, "a", 0},
      {"the group at its own place", "x(a)", "xa", {}, "a", 1},
      {"ignoring case, as the expression does", "b(b)", "Bb", {}, "b", 0},
      {"case sensitive, as the expression is", "[bB](b)", "Bb", {.caseSensitive = true}, "b", 1},
      {"not before the match start", "-(ab)", "ab-ab", {}, "ab", 3},
      {"after double-byte characters", Cp936("直(播)"), Cp936("中直播"), {}, Cp936("播"), 4},
      // The euro sign (0x80) and 0xFF are characters of one byte: the group's text right after
      // one is found there, not taken for a trail byte.
      {"after the euro sign", "(a)", kEuro + "a", {}, "a", 1},
      {"after 0xFF", "(a)", kFF + "a", {}, "a", 1},
      {"ignoring case after the euro sign", "b(b)", kEuro + "Bb", {}, "b", 1},
      {"a quote after the euro sign", "(\")", Cp936("热€\""), {}, "\"", 3},
      {"an optional group that took no part", "a(x)?b", "ab", {}, "", -1},
      {"a group that captured the empty text", "a(x*)b", "ab", {}, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegexMatcher matcher;
    ASSERT_TRUE(CreateWith(matcher, c.pattern, c.subject, c.flags));
    ASSERT_EQ(matcher.MatchCount(), 1);
    int position = -2;
    EXPECT_EQ(matcher.SubMatchText(1, 1, &position), c.text);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(matcher.SubMatchText(1, 1), c.text);  // the position is optional
  }
}

TEST(RegexMatcherTest, GroupsAreNumberedByTheirOpeningParenthesis) {
  RegexMatcher matcher;
  // Groups are counted by opening parenthesis from the left: the outer group is 1, the digits 2,
  // the word 3 and the optional x 4. Neither match in "12-ab 7-c" has an x, so group 4 is empty.
  ASSERT_TRUE(matcher.Create("((\\d+)-(\\w+))(x)?", "12-ab 7-c"));
  EXPECT_EQ(matcher.SubMatchCount(), 4);
  ASSERT_EQ(matcher.MatchCount(), 2);
  EXPECT_EQ(matcher.SubMatchText(1, 1), "12-ab");
  EXPECT_EQ(matcher.SubMatchText(1, 2), "12");
  EXPECT_EQ(matcher.SubMatchText(1, 3), "ab");
  EXPECT_EQ(matcher.SubMatchText(1, 4), "");
  EXPECT_EQ(matcher.SubMatchText(2, 3), "c");
}

TEST(RegexMatcherTest, SubMatchCountIsZeroWithoutAMatch) {
  RegexMatcher matcher;
  // The pattern has two groups, yet SubMatchCount is 0 because there is no match. "ab" has a match
  // but no groups, so it is 0 as well.
  ASSERT_TRUE(matcher.Create("(a)(b)", "xyz"));
  EXPECT_EQ(matcher.SubMatchCount(), 0);
  ASSERT_TRUE(matcher.Create("ab", "ab"));
  EXPECT_EQ(matcher.SubMatchCount(), 0);
}

TEST(RegexMatcherTest, SecondCreateReplacesTheFirstResult) {
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.Create("(a)(a)", "aaaa"));
  ASSERT_EQ(matcher.MatchCount(), 2);
  // Positional flags true, false, false mean case sensitive, single line and first match only. The
  // earlier two matches are gone, so match 2 and group 2 are out of range. Replace works on the
  // new subject "xb".
  ASSERT_TRUE(matcher.Create("b(c)?", "xb", true, false, false));
  EXPECT_EQ(matcher.GetPattern(), "b(c)?");
  EXPECT_EQ(matcher.MatchCount(), 1);
  EXPECT_EQ(matcher.SubMatchCount(), 1);
  int position = -2;
  EXPECT_EQ(matcher.MatchText(1, &position), "b");
  EXPECT_EQ(position, 1);
  EXPECT_EQ(matcher.MatchText(2), "");
  EXPECT_EQ(matcher.SubMatchText(1, 2), "");
  EXPECT_EQ(matcher.Replace("_"), "x_");
}

TEST(RegexMatcherTest, CopySharesTheResultAndKeepsItAcrossANewCreate) {
  RegexMatcher original;
  ASSERT_TRUE(original.Create("(b)", "abcb"));
  // The copy keeps the result as it was. A later Create on the original changes the original
  // alone. In "abcb" the second "b" sits at 3, and the copy's Replace rebuilds the copy's own
  // subject.
  const std::unique_ptr<RegexMatcher> copy = original.Copy();
  ASSERT_TRUE(original.Create("z", "zz", true));
  EXPECT_EQ(original.MatchCount(), 2);

  EXPECT_EQ(copy->GetPattern(), "(b)");
  EXPECT_EQ(copy->MatchCount(), 2);
  int position = -2;
  EXPECT_EQ(copy->SubMatchText(2, 1, &position), "b");
  EXPECT_EQ(position, 3);
  EXPECT_EQ(copy->Replace("[$1]"), "a[b]c[b]");

  RegexMatcher assigned;
  // Copy assignment carries the pattern and matches over as well.
  assigned = *copy;
  EXPECT_EQ(assigned.MatchText(1), "b");
}

TEST(RegexMatcherTest, ReservedOperationChangesNothing) {
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.Create("a", "aa"));
  // Reserved leaves the result intact: the match count and pattern read the same afterwards.
  matcher.Reserved();
  EXPECT_EQ(matcher.MatchCount(), 2);
  EXPECT_EQ(matcher.GetPattern(), "a");
}

}  // namespace
}  // namespace quillane
