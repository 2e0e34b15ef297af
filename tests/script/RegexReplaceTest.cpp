// RegexMatcher::Replace: the RegExp replacement rules over code page 936 subjects.

#include <gtest/gtest.h>

#include "script/RegexMatcher.h"
#include "text/Literals.h"

namespace quillane {
namespace {

TEST(RegexReplaceTest, ReplacementRules) {
  struct Case {
    const char* name;
    Text pattern;
    Text subject;
    Text replacement;
    bool global;
    Text expected;
  };
  // "$n" reads up to two digits and takes both only when that group exists. With one group, "$10"
  // falls back to group 1 plus "0", giving "ab0c". With ten groups it names group 10. "$01" is
  // group 1, while "$0", "$2" with one group, and "$" before a non-digit stay literal. "x*" over
  // "直b" inserts "-" at the three character boundaries, never between the two bytes of 直.
  const Case cases[] = {
      {"no match leaves the subject", "x", "abc", "y", true, "abc"},
      {"empty replacement removes the matches", "b", "abcb", "", true, "ac"},
      {"global replaces every match", "a", "banana", "o", true, "bonono"},
      {"not global replaces the first", "a", "banana", "o", false, "bonana"},
      {"groups by number", "(a)(b)?", "ab a", "[$2$1]", true, "[ba] [a]"},
      {"a group that took no part gives nothing", "a(x)?", "a", "<$1>", true, "<>"},
      {"$$ is one dollar", "b", "abc", "$$", true, "a$c"},
      {"$& is the match", "b+", "abbc", "<$&>", true, "a<bb>c"},
      {"$` is the text before the match", "c", "abcd", "[$`]", true, "ab[ab]d"},
      {"$' is the text after the match", "b", "abcd", "[$']", true, "a[cd]cd"},
      {"$0 stays as written", "(b)", "abc", "$0", true, "a$0c"},
      {"$ before another character stays", "b", "abc", "$x$", true, "a$x$c"},
      {"a group above the count stays", "(b)", "abc", "$2", true, "a$2c"},
      {"two digits fall back to one", "(b)", "abc", "$10", true, "ab0c"},
      {"$01 is group 1", "(b)", "abc", "$01", true, "abc"},
      {"two digits name a group when it exists", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", "abcdefghij",
       "$10$1", true, "ja"},
      {"double-byte subject and replacement", Cp936("播"), Cp936("直播直播"), Cp936("放"), true,
       Cp936("直放直放")},
      {"groups over double-byte characters", Cp936("(直)(播)"), Cp936("看直播"), "$2$1", true,
       Cp936("看播直")},
      {"empty matches insert between characters", "x*", Cp936("直b"), "-", true, Cp936("-直-b-")},
      {"case ignored by default", "A", "aA", "b", true, "bb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegexMatcher matcher;
    // Every case is case-insensitive and multiline, and only global varies, so each expected text
    // depends on the replacement rules alone.
    ASSERT_TRUE(matcher.Create(c.pattern, c.subject, false, true, c.global));
    EXPECT_EQ(matcher.Replace(c.replacement), c.expected);
  }
}

TEST(RegexReplaceTest, DefaultReplacementIsEmptyAndSubjectStays) {
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.Create("\\d", "a1b2"));
  // With no argument each match is removed. The stored matches and subject stay as they were, so
  // the next Replace starts again from "a1b2".
  EXPECT_EQ(matcher.Replace(), "ab");
  EXPECT_EQ(matcher.MatchCount(), 2);
  EXPECT_EQ(matcher.MatchText(2), "2");
  EXPECT_EQ(matcher.Replace("#"), "a#b#");
}

}  // namespace
}  // namespace quillane
