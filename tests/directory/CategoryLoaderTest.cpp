// The category list read from the category page of the local site.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "DirectoryPages.h"
#include "directory/CategoryLoader.h"
#include "support/CategoryLists.h"
#include "support/LocalSite.h"
#include "support/ServedPages.h"
#include "text/Literals.h"

namespace quillane {
namespace {

using support::LocalSite;
using support::RefusingOrigin;
using support::ServePage;

// Fixture on the local site. Ids and Names pass a result's categories to the support helpers, so a
// case can compare them as a single vector.
class CategoryLoaderTest : public support::LocalSiteTest {
 protected:
  static std::vector<std::int64_t> Ids(const CategoryResult& result) {
    return support::CategoryIds(result.categories);
  }
  static std::vector<Text> Names(const CategoryResult& result) {
    return support::CategoryNames(result.categories);
  }
};

// Builds one category entry in the site's markup. It is an li carrying the gid, then a link with
// the given class and a report holding the id, then an img whose alt and title are the name. The
// cases vary `between` (what separates the li from the link) and the link class to probe what the
// loader accepts.
std::string Entry(const std::string& gid, const std::string& name,
                  const std::string& linkClass = "pic new-clickstat",
                  const std::string& between = "\n    ") {
  return "<li class=\"game-list-item\" gid=\"" + gid + "\">" + between +
         "<a target=\"_blank\" href=\"/g/" + gid + "\" class=\"" + linkClass +
         "\" report='{\"game_id\":\"" + gid +
         "\"}'>\n      <img class=\"pic-img\" data-original=\"//i.example.com/" + gid +
         ".jpg\" src=\"//i.example.com/d.png\" onerror=\"this.src='//i.example.com/d.png';\" "
         "alt=\"" +
         name + "\" title=\"" + name + "\">\n    </a>\n</li>\n";
}

// Wraps entries in the "game-list clearfix" list. The cases below expect only the first such block
// on a page to be read.
std::string Block(const std::string& entries) {
  return "<ul class=\"game-list clearfix\">\n" + entries + "</ul>\n";
}

TEST_F(CategoryLoaderTest, AnUnreachableSiteGivesNoCategoryAndSaysWhy) {
  // A refusing origin must still report the address it tried: the origin plus "/g".
  Settings().origin = RefusingOrigin();
  const CategoryResult result = LoadCategories(Settings());
  EXPECT_TRUE(result.categories.empty());
  EXPECT_EQ(result.address, RefusingOrigin() + "/g");
  ASSERT_TRUE(result.failure.has_value());
  // A refused connection is a failure with no categories, not a read problem.
  EXPECT_EQ(result.failure->kind, FailureKind::Refused);
}

TEST_F(CategoryLoaderTest, TheSitesCategoriesInPageOrder) {
  const CategoryResult result = LoadCategories(Settings());
  std::vector<std::int64_t> ids;
  std::vector<Text> names;
  // The expected lists come from the demo site's own category data, in page order. Only Listed
  // entries are kept, ids are parsed with stoll and names are converted with Cp936.
  for (const auto& category : demo::DemoCategories()) {
    if (category.form != demo::EntryForm::Listed) continue;  // skipped on purpose
    ids.push_back(std::stoll(category.gid));
    names.push_back(Cp936(category.name));
  }
  // A full read leaves both the failure and the read problem unset.
  EXPECT_EQ(result.failure, std::nullopt);
  EXPECT_EQ(result.readProblem, CategoryReadProblem::None);
  EXPECT_EQ(Ids(result), ids);
  EXPECT_EQ(Names(result), names);  // the recommendation after the block is not read
  // Characters that code page 936 cannot hold arrive as "?".
  EXPECT_EQ(result.categories.back().name, "K-POP ?? ?");
}

TEST_F(CategoryLoaderTest, PagesThatDiffer) {
  using IdList = std::vector<std::int64_t>;
  constexpr auto kRead = CategoryReadProblem::None;
  constexpr auto kNoEntries = CategoryReadProblem::NoEntries;
  // Each case is a page fragment, the ids expected from it and the read problem expected.
  struct Case {
    std::string name, page;
    IdList ids;
    CategoryReadProblem problem;
  };
  // Worked cases: an empty `between` makes the li and link touch, which gives NoEntries. Ids "007"
  // and "12345678901234567890" read as 7 and 2147483647, the largest 32-bit value. When the first
  // entry's href spans a line break, that entry is passed over and only id 2 is read. A page with
  // no block gives NoCategoryBlock instead.
  const std::vector<Case> cases = {
      {"three in the block, one outside",
       Block(Entry("1", "a") + Entry("2", "b") + Entry("3", "c")) + "<ul>" + Entry("4", "d") +
           "</ul>",
       {1, 2, 3},
       kRead},
      {"entries before the block are not read",
       Entry("9", "z") + Block(Entry("1", "a")),
       {1},
       kRead},
      {"only the first block", Block(Entry("1", "a")) + Block(Entry("2", "b")), {1}, kRead},
      {"another link class is skipped",
       Block(Entry("1", "a") + Entry("2", "b", "pic") + Entry("3", "c")),
       {1, 3},
       kRead},
      {"one space between li and a", Block(Entry("1", "a", "pic new-clickstat", " ")), {1}, kRead},
      {"li and a touching", Block(Entry("1", "a", "pic new-clickstat", "")), {}, kNoEntries},
      {"letter case of tags does not matter",
       Block("<LI CLASS=\"game-list-item\" gid=\"5\">\n"
             "<A target=\"_blank\" href=\"x\" class=\"pic "
             "new-clickstat\" report='r'>\n<IMG "
             "class=\"pic-img\" data-original=\"d\" "
             "src=\"s\" onerror=\"o\" alt=\"n\""),
       {5},
       kRead},
      {"ids read as integers: leading zeros drop, the largest 32-bit id past it",
       Block(Entry("007", "a") + Entry("12345678901234567890", "b")),
       {7, 2147483647},
       kRead},
      {"no block", Entry("1", "a"), {}, CategoryReadProblem::NoCategoryBlock},
      {"block without entries", Block("<li>nothing</li>"), {}, kNoEntries},
      {"a line break inside an attribute value",
       Block("<li class=\"game-list-item\" gid=\"1\">\n<a target=\"_blank\" href=\"x\ny\" "
             "class=\"pic new-clickstat\" report='r'>\n<img class=\"pic-img\" data-original=\"d\" "
             "src=\"s\" onerror=\"o\" alt=\"n\"" +
             Entry("2", "b")),
       {2},
       kRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case replaces the served /g page, wrapped in html and body, before a fresh load.
    ServePage("/g", "<html><body>" + c.page + "</body></html>");
    const CategoryResult result = LoadCategories(Settings());
    EXPECT_EQ(Ids(result), c.ids);
    // Names are only counted here; their text is checked in the test above.
    EXPECT_EQ(Names(result).size(), c.ids.size());
    EXPECT_EQ(result.readProblem, c.problem);
    // A page that yields nothing is a read problem, never a failure, because the fetch itself
    // succeeded.
    EXPECT_EQ(result.failure, std::nullopt);
  }
}

// Reads one entry at a time with ReadCategoryPage, straight from text with no connection, so only
// the entry form is under test.
TEST(CategoryPattern, ReadsTheSitesEntryFormAndNoOther) {
  // One entry at a time in a block, read by the loader's own expression and flags: the id and
  // the name it reads, or nothing.
  const std::string li = "<li class=\"game-list-item\" gid=\"";
  // The fixed link and img pieces of the site's form, which the cases splice around the id and
  // name.
  const std::string a =
      "<a target=\"_blank\" href=\"/g/7\" class=\"pic new-clickstat\" report='r'>";
  const std::string img =
      "<img class=\"pic-img\" data-original=\"d\" src=\"s\" onerror=\"o\" alt=\"";
  struct Case {
    std::string name, entry;
    // An empty optional means the entry must not be read at all.
    std::optional<std::pair<std::int64_t, Text>> read;  // id and name
  };
  // The first group is read with the id and name given; every later case must read nothing.
  // Examples: "直播" is expected in its Cp936 form, and "0012345678901234567890" reads as
  // 2147483647.
  const std::vector<Case> cases = {
      // Entries as the site writes them, and what may vary in them.
      {"the site's form", li + "7\">\n" + a + "\n" + img + "seven\">",
       std::pair{std::int64_t{7}, Text("seven")}},
      {"any blanks between the tags", li + "7\"> \t\r\n " + a + "\r\n\t" + img + "seven\">",
       std::pair{std::int64_t{7}, Text("seven")}},
      {"empty values",
       li + "7\">\n<a target=\"_blank\" href=\"\" class=\"pic new-clickstat\" "
            "report=''>\n<img class=\"pic-img\" data-original=\"\" src=\"\" "
            "onerror=\"\" alt=\"\">",
       std::pair{std::int64_t{7}, Text("")}},
      {"quotes of the other kind inside values",
       li +
           "7\">\n<a target=\"_blank\" href=\"/g/'7'\" class=\"pic new-clickstat\" "
           "report='{\"id\":\"7\"}'>\n" +
           img + "it's\">",
       std::pair{std::int64_t{7}, Text("it's")}},
      {"upper-case tags and attributes",
       "<LI CLASS=\"GAME-LIST-ITEM\" GID=\"7\">\n<A TARGET=\"_BLANK\" HREF=\"x\" CLASS=\"PIC "
       "NEW-CLICKSTAT\" REPORT='r'>\n<IMG CLASS=\"PIC-IMG\" DATA-ORIGINAL=\"d\" SRC=\"s\" "
       "ONERROR=\"o\" ALT=\"N\">",
       std::pair{std::int64_t{7}, Text("N")}},
      {"a Chinese name (the page is UTF-8)", li + "7\">\n" + a + "\n" + img + "直播\">",
       std::pair{std::int64_t{7}, Text(Cp936("直播"))}},
      {"more attributes after alt", li + "7\">\n" + a + "\n" + img + "n\" title=\"t\">",
       std::pair{std::int64_t{7}, Text("n")}},
      {"a long id", li + "0012345678901234567890\">\n" + a + "\n" + img + "n\">",
       std::pair{std::int64_t{2147483647}, Text("n")}},
      // Anything else is no entry.
      {"no blank between li and a", li + "7\">" + a + "\n" + img + "n\">", std::nullopt},
      {"no blank between a and img", li + "7\">\n" + a + img + "n\">", std::nullopt},
      {"an id that is not digits", li + "7a\">\n" + a + "\n" + img + "n\">", std::nullopt},
      {"an empty id", li + "\">\n" + a + "\n" + img + "n\">", std::nullopt},
      {"an id in single quotes",
       "<li class=\"game-list-item\" gid='7'>\n" + a + "\n" + img + "n\">", std::nullopt},
      {"another li class", "<li class=\"game-list\" gid=\"7\">\n" + a + "\n" + img + "n\">",
       std::nullopt},
      {"another link class",
       li + "7\">\n<a target=\"_blank\" href=\"x\" class=\"pic\" report='r'>\n" + img + "n\">",
       std::nullopt},
      {"attributes of the link in another order",
       li + "7\">\n<a href=\"x\" target=\"_blank\" class=\"pic new-clickstat\" report='r'>\n" +
           img + "n\">",
       std::nullopt},
      {"one more attribute in the link",
       li +
           "7\">\n<a target=\"_blank\" rel=\"x\" href=\"x\" class=\"pic new-clickstat\" "
           "report='r'>\n" +
           img + "n\">",
       std::nullopt},
      {"a report in double quotes",
       li + "7\">\n<a target=\"_blank\" href=\"x\" class=\"pic new-clickstat\" report=\"r\">\n" +
           img + "n\">",
       std::nullopt},
      {"a line break inside href",
       li + "7\">\n<a target=\"_blank\" href=\"x\ny\" class=\"pic new-clickstat\" report='r'>\n" +
           img + "n\">",
       std::nullopt},
      {"no alt",
       li + "7\">\n" + a +
           "\n<img class=\"pic-img\" data-original=\"d\" src=\"s\" "
           "onerror=\"o\">",
       std::nullopt},
      {"an unclosed alt", li + "7\">\n" + a + "\n" + img + "n", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The entry is always wrapped in a block, so a rejected entry shows as NoEntries rather than
    // NoCategoryBlock.
    const CategoryResult result = ReadCategoryPage(Block(c.entry));
    if (c.read) {
      // ASSERT stops the case before index 0 is read from an empty list.
      ASSERT_EQ(result.categories.size(), 1u);
      EXPECT_EQ(result.categories[0].id, c.read->first);
      EXPECT_EQ(result.categories[0].name, c.read->second);
    } else {
      EXPECT_TRUE(result.categories.empty());
      EXPECT_EQ(result.readProblem, CategoryReadProblem::NoEntries);
    }
  }
}

}  // namespace
}  // namespace quillane
