// One rule for the row a quality names: what a recording by hand refuses and what a watched room
// takes instead.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "room/QualityChoice.h"
#include "text/Literals.h"

namespace quillane {
namespace {

// Checks ChooseQuality, which picks one of a room's stream rows by quality name, and the message
// shown when one quality stands in for another. No name, an empty name or best give the first row,
// and a name found in the rows gives that row under either rule. A name that is not found gives no
// row under MissingQuality::Refuse, and under MissingQuality::TakeFirst it gives the first row,
// marked as substituted.
std::vector<StreamRow> TwoRows() {
  return {{Cp936("超清"), "https://cdn.test/a.flv"}, {Cp936("高清"), "https://cdn.test/b.flv"}};
}

struct Case {
  const char* name;
  std::optional<std::string> asked;
  MissingQuality missing;
  std::optional<const char*> address;  // of the row chosen
  bool substituted;
};

TEST(QualityChoiceTest, NamesRowsByTheirQualityAndTreatsAMissingOneAsAsked) {
  // Matching is exact: BEST finds no row under Refuse, even though best picks the first row.
  const Case cases[] = {
      {"no name", std::nullopt, MissingQuality::Refuse, "https://cdn.test/a.flv", false},
      {"empty name", std::string(), MissingQuality::Refuse, "https://cdn.test/a.flv", false},
      {"best", std::string("best"), MissingQuality::Refuse, "https://cdn.test/a.flv", false},
      {"second row", std::string("高清"), MissingQuality::Refuse, "https://cdn.test/b.flv", false},
      {"second row, watched", std::string("高清"), MissingQuality::TakeFirst,
       "https://cdn.test/b.flv", false},
      {"missing, by hand", std::string("蓝光"), MissingQuality::Refuse, std::nullopt, false},
      {"missing, watched", std::string("蓝光"), MissingQuality::TakeFirst, "https://cdn.test/a.flv",
       true},
      {"a name differing in case", std::string("BEST"), MissingQuality::Refuse, std::nullopt,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QualityChoice choice = ChooseQuality(TwoRows(), c.asked, c.missing);
    // Presence is checked first, so *c.address is read only when a row is expected.
    ASSERT_EQ(choice.row.has_value(), c.address.has_value());
    if (choice.row) {
      EXPECT_EQ(choice.row->address, *c.address);
    }
    EXPECT_EQ(choice.substituted, c.substituted);
  }
}

// With no rows there is nothing to take first, so TakeFirst gives no row and no substitution
// either.
TEST(QualityChoiceTest, ARoomWithoutRowsGivesNoneWhateverIsAsked) {
  for (const MissingQuality missing : {MissingQuality::Refuse, MissingQuality::TakeFirst}) {
    const QualityChoice choice = ChooseQuality({}, std::string("超清"), missing);
    EXPECT_FALSE(choice.row.has_value());
    EXPECT_FALSE(choice.substituted);
  }
}

TEST(QualityChoiceTest, ASubstitutionNamesBothQualities) {
  EXPECT_EQ(QualitySubstitutionText("蓝光", Cp936("超清")), "画质 蓝光 不存在，录制 超清");
}

}  // namespace
}  // namespace quillane
