// RegexMatcher on pathological patterns and subjects: every run ends. A start position whose
// attempt reaches a limit counts as no match there and the scan goes on; a scan that runs out
// of its budget ends early and keeps the matches it found.

#include <gtest/gtest.h>

#include <string>

#include "script/RegexMatcher.h"

namespace quillane {
namespace {

TEST(RegexLimitsTest, RunsPastALimitKeepWhatTheyFound) {
  struct Case {
    const char* name;
    Text pattern;
    Text subject;
    bool complete;     // what Create says: the whole subject was scanned
    bool someMatches;  // matches were found before the scan ended
  };
  // Nested quantifiers backtrack exponentially before failing at "!": every start fails.
  const Text exponential = std::string(40, 'x') + "!y";
  // A group repeated once per character needs backtracking memory in proportion to the rest of
  // the subject: every start reaches a limit, and the scan's budget ends the run.
  const Text longRun = std::string(2'000'000, 'a') + "c";
  // Many groups make every match costly to keep: the matches stored so far stay.
  std::string manyGroups;
  for (int i = 0; i < 99; ++i)
    manyGroups += "()";
  manyGroups += "x";
  const Case cases[] = {
      {"exponential backtracking", "(x+x+)+y", exponential, true, false},
      {"backtracking memory", "(a|b)*c", longRun, false, false},
      {"stored matches", manyGroups, std::string(50'000, 'x'), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegexMatcher matcher;
    EXPECT_EQ(matcher.Create(c.pattern, c.subject), c.complete);
    EXPECT_EQ(matcher.GetPattern(), c.pattern);
    if (c.someMatches) {
      EXPECT_GT(matcher.MatchCount(), 1000);
      EXPECT_LT(matcher.MatchCount(), 50'000);
      EXPECT_EQ(matcher.MatchText(1), "x");
      EXPECT_EQ(matcher.SubMatchCount(), 99);
    } else {
      EXPECT_EQ(matcher.MatchCount(), 0);
      EXPECT_EQ(matcher.SubMatchCount(), 0);
      EXPECT_EQ(matcher.MatchText(1), "");
      // Nothing matched, so nothing is replaced (compared by size: the subject is large).
      EXPECT_EQ(matcher.Replace("x").size(), c.subject.size());
    }
  }
}

TEST(RegexLimitsTest, AStartThatReachesTheLimitIsSkippedAndTheScanGoesOn) {
  // Entries before and after a line whose every start backtracks past the limit: both are found.
  const Text subject = "<k1>\n" + std::string(40, 'x') + "!\n<k2>";
  RegexMatcher matcher;
  EXPECT_TRUE(matcher.Create("<k(\\d)>|(x+x+)+y", subject));
  ASSERT_EQ(matcher.MatchCount(), 2);
  EXPECT_EQ(matcher.SubMatchText(1, 1), "1");
  EXPECT_EQ(matcher.SubMatchText(2, 1), "2");
  int position = -1;
  EXPECT_EQ(matcher.MatchText(2, &position), "<k2>");
  EXPECT_EQ(position, 47);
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
