// The category list read from the category page of the local site.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DirectoryPages.h"
#include "directory/CategoryLoader.h"
#include "support/LocalSite.h"
#include "support/ServedPages.h"
#include "text/Literals.h"

namespace quillane {
namespace {

using support::LocalSite;
using support::RefusingOrigin;
using support::ServePage;

class CategoryLoaderTest : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    LocalSiteTest::SetUp();
    origin = LocalSite().Origin();
  }

  static std::vector<Text> Ids(const CategoryResult& result) {
    std::vector<Text> ids;
    for (const Category& category : result.categories)
      ids.push_back(category.id);
    return ids;
  }

  static std::vector<Text> Names(const CategoryResult& result) {
    std::vector<Text> names;
    for (const Category& category : result.categories)
      names.push_back(category.name);
    return names;
  }

  Text origin;
};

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

std::string Block(const std::string& entries) {
  return "<ul class=\"game-list clearfix\">\n" + entries + "</ul>\n";
}

TEST_F(CategoryLoaderTest, AnUnreachableSiteGivesNoCategoryAndSaysWhy) {
  const CategoryResult result = LoadCategories(RefusingOrigin());
  EXPECT_TRUE(result.categories.empty());
  EXPECT_EQ(result.address, RefusingOrigin() + "/g");
  ASSERT_TRUE(result.failure.has_value());
  EXPECT_EQ(result.failure->kind, FailureKind::Refused);
}

TEST_F(CategoryLoaderTest, TheSitesCategoriesInPageOrder) {
  const CategoryResult result = LoadCategories(origin);
  std::vector<Text> ids, names;
  for (const auto& category : demo::DemoCategories()) {
    if (category.form != demo::EntryForm::Listed) continue;  // skipped on purpose
    ids.push_back(category.gid);
    names.push_back(Cp936(category.name));
  }
  EXPECT_EQ(result.failure, std::nullopt);
  EXPECT_EQ(result.readProblem, CategoryReadProblem::None);
  EXPECT_EQ(Ids(result), ids);
  EXPECT_EQ(Names(result), names);  // the recommendation after the block is not read
  // Characters that code page 936 cannot hold arrive as "?".
  EXPECT_EQ(result.categories.back().name, "K-POP ?? ?");
}

TEST_F(CategoryLoaderTest, PagesThatDiffer) {
  using Texts = std::vector<Text>;
  constexpr auto kRead = CategoryReadProblem::None;
  constexpr auto kNoEntries = CategoryReadProblem::NoEntries;
  struct Case {
    std::string name, page;
    Texts ids;
    CategoryReadProblem problem;
  };
  const std::vector<Case> cases = {
      {"three in the block, one outside",
       Block(Entry("1", "a") + Entry("2", "b") + Entry("3", "c")) + "<ul>" + Entry("4", "d") +
           "</ul>",
       {"1", "2", "3"},
       kRead},
      {"entries before the block are not read",
       Entry("9", "z") + Block(Entry("1", "a")),
       {"1"},
       kRead},
      {"only the first block", Block(Entry("1", "a")) + Block(Entry("2", "b")), {"1"}, kRead},
      {"another link class is skipped",
       Block(Entry("1", "a") + Entry("2", "b", "pic") + Entry("3", "c")),
       {"1", "3"},
       kRead},
      {"one space between li and a",
       Block(Entry("1", "a", "pic new-clickstat", " ")),
       {"1"},
       kRead},
      {"li and a touching", Block(Entry("1", "a", "pic new-clickstat", "")), {}, kNoEntries},
      {"letter case of tags does not matter",
       Block("<LI CLASS=\"game-list-item\" gid=\"5\">\n"
             "<A target=\"_blank\" href=\"x\" class=\"pic "
             "new-clickstat\" report='r'>\n<IMG "
             "class=\"pic-img\" data-original=\"d\" "
             "src=\"s\" onerror=\"o\" alt=\"n\""),
       {"5"},
       kRead},
      {"no block", Entry("1", "a"), {}, CategoryReadProblem::NoCategoryBlock},
      {"block without entries", Block("<li>nothing</li>"), {}, kNoEntries},
      {"a line break inside an attribute value",
       Block("<li class=\"game-list-item\" gid=\"1\">\n<a target=\"_blank\" href=\"x\ny\" "
             "class=\"pic new-clickstat\" report='r'>\n<img class=\"pic-img\" data-original=\"d\" "
             "src=\"s\" onerror=\"o\" alt=\"n\"" +
             Entry("2", "b")),
       {"2"},
       kRead},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServePage("/g", "<html><body>" + c.page + "</body></html>");
    const CategoryResult result = LoadCategories(origin);
    EXPECT_EQ(Ids(result), c.ids);
    EXPECT_EQ(Names(result).size(), c.ids.size());
    EXPECT_EQ(result.readProblem, c.problem);
    EXPECT_EQ(result.failure, std::nullopt);
  }
}

TEST(CategoryPattern, IsExactlyTheSitesEntryForm) {
  EXPECT_EQ(CategoryPattern(),
            "<li class=\"game-list-item\" gid=\"(\\d+)\">\\s+<a target=\"_blank\" href=\".*?\" "
            "class=\"pic new-clickstat\" report='(.*?)'>\\s+<img class=\"pic-img\" "
            "data-original=\"(.*?)\" src=\"(.*?)\" onerror=\"(.*?)\" alt=\"(.*?)\"");
}

}  // namespace
}  // namespace quillane
