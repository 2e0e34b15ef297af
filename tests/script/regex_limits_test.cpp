// RegexMatcher on pathological patterns and subjects: every run ends, past a limit with the
// empty result.

#include <gtest/gtest.h>

#include <string>

#include "script/RegexMatcher.h"

namespace quillane {
namespace {

void ExpectEmptyResult(const RegexMatcher& matcher) {
  EXPECT_EQ(matcher.MatchCount(), 0);
  EXPECT_EQ(matcher.SubMatchCount(), 0);
  EXPECT_EQ(matcher.MatchText(1), "");
  EXPECT_EQ(matcher.Replace("x"), "");
}

TEST(RegexLimitsTest, RunsPastALimitGiveTheEmptyResult) {
  struct Case {
    const char* name;
    Text pattern;
    Text subject;
  };
  // Nested quantifiers backtrack exponentially before failing at "!".
  const Text exponential = std::string(40, 'x') + "!y";
  // A group repeated once per character needs backtracking memory in proportion to the subject.
  const Text longRun = std::string(2'000'000, 'a') + "c";
  // Many groups make every match costly to keep.
  std::string manyGroups;
  for (int i = 0; i < 99; ++i)
    manyGroups += "()";
  manyGroups += "x";
  const Case cases[] = {
      {"exponential backtracking", "(x+x+)+y", exponential},
      {"backtracking memory", "(a|b)*c", longRun},
      {"stored matches", manyGroups, std::string(50'000, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegexMatcher matcher;
    EXPECT_FALSE(matcher.Create(c.pattern, c.subject));
    ExpectEmptyResult(matcher);
    EXPECT_EQ(matcher.GetPattern(), c.pattern);
  }
}

TEST(RegexLimitsTest, SameShapesWithinTheLimitsMatch) {
  RegexMatcher matcher;
  EXPECT_TRUE(matcher.Create("(x+x+)+y", "xxxxy"));
  EXPECT_EQ(matcher.MatchCount(), 1);
  EXPECT_TRUE(matcher.Create("(a|b)*c", std::string(1000, 'a') + "c"));
  EXPECT_EQ(matcher.MatchCount(), 1);
  std::string manyGroups;
  for (int i = 0; i < 99; ++i)
    manyGroups += "()";
  EXPECT_TRUE(matcher.Create(manyGroups + "x", std::string(1000, 'x')));
  EXPECT_EQ(matcher.MatchCount(), 1000);
}

TEST(RegexLimitsTest, LazyScansOverManyStartsEnd) {
  // Every "<a href="" on one long line starts a lazy scan to the line's end; the run must still
  // end (and find nothing, since the only closing text stands on the next line).
  std::string subject;
  for (int i = 0; i < 20'000; ++i)
    subject += "<a href=\"";
  subject += "\n\" class=\"x\">";
  RegexMatcher matcher;
  matcher.Create("<a href=\".*?\" class=\"x\">", subject);
  EXPECT_EQ(matcher.MatchCount(), 0);
}

TEST(RegexLimitsTest, ReplacementThatGrowsWithoutBoundGivesTheEmptyText) {
  // "$`" copies everything before each match: 20 000 matches give about 200 MB.
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.Create(".", std::string(20'000, 'a')));
  EXPECT_EQ(matcher.Replace("$`"), "");
  // A small one still works.
  ASSERT_TRUE(matcher.Create(".", "abc"));
  EXPECT_EQ(matcher.Replace("[$`]"), "[][a][ab]");
}

}  // namespace
}  // namespace quillane
