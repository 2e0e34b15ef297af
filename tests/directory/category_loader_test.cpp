// The category list read from the category page of the local site.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DirectoryPages.h"
#include "directory/CategoryLoader.h"
#include "support/LocalSite.h"
#include "support/RecordingWindow.h"
#include "support/ServedPages.h"
#include "text/Literals.h"

namespace quillane {
namespace {

using support::LocalSite;
using support::RefusingOrigin;
using support::ServePage;

// Fixture with one ProgramState and one RecordingWindow per test, so a test can load twice into
// the same state.
class CategoryLoaderTest : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    LocalSiteTest::SetUp();
    // The base SetUp runs before LocalSite().Origin() is read, and that origin becomes the state's
    // site origin.
    state.siteOrigin = LocalSite().Origin();
  }

  ProgramState state;
  // Records the messages shown, the combo entries and the selected combo position.
  RecordingWindow window;
};

// Same entry builder as the other category test: `between` separates the li from the link.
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

TEST_F(CategoryLoaderTest, AnUnreachableSiteShowsTheFailureMessage) {
  state.siteOrigin = RefusingOrigin();
  // A refused origin must show exactly one message and leave the combo and both state lists empty.
  LoadCategories(state, window);
  ASSERT_EQ(window.messages.size(), 1u);
  // "分类解析失败!请检查网络连接状况" in code page 936.
  EXPECT_EQ(window.messages[0],
            "\xB7\xD6\xC0\xE0\xBD\xE2\xCE\xF6\xCA\xA7\xB0\xDC!\xC7\xEB\xBC\xEC\xB2\xE9\xCD\xF8"
            "\xC2\xE7\xC1\xAC\xBD\xD3\xD7\xB4\xBF\xF6");
  EXPECT_TRUE(window.comboEntries.empty());
  EXPECT_TRUE(state.categoryIds.empty());
  EXPECT_TRUE(state.categoryNames.empty());
}

TEST_F(CategoryLoaderTest, TheSitesCategoriesInPageOrder) {
  LoadCategories(state, window);
  // Ids stay as text here, straight from the demo gid strings, and names are converted with Cp936.
  std::vector<Text> ids, names;
  for (const auto& category : demo::DemoCategories()) {
    if (category.form != demo::EntryForm::Listed) continue;  // skipped on purpose
    ids.push_back(category.gid);
    names.push_back(Cp936(category.name));
  }
  EXPECT_TRUE(window.messages.empty());
  EXPECT_EQ(state.categoryIds, ids);
  EXPECT_EQ(state.categoryNames, names);  // the recommendation after the block is not read
  // The combo is filled with exactly the names, and nothing is selected after a load (-1).
  EXPECT_EQ(window.comboEntries, names);
  EXPECT_EQ(window.SelectedComboPosition(), -1);
  // Characters that code page 936 cannot hold arrive as "?".
  EXPECT_EQ(state.categoryNames.back(), "K-POP ?? ?");
}

TEST_F(CategoryLoaderTest, ASecondLoadReplacesRatherThanAppends) {
  LoadCategories(state, window);
  // A selection made between loads must be reset to -1. The second load must give 7 ids, not twice
  // that.
  window.selectedComboPosition = 2;
  LoadCategories(state, window);
  EXPECT_EQ(state.categoryIds.size(), 7u);
  EXPECT_EQ(state.categoryNames.size(), state.categoryIds.size());
  EXPECT_EQ(window.comboEntries, state.categoryNames);
  EXPECT_EQ(window.SelectedComboPosition(), -1);
}

TEST_F(CategoryLoaderTest, AFailedReloadEmptiesTheCombo) {
  LoadCategories(state, window);
  state.siteOrigin = RefusingOrigin();
  // A failed reload clears the ids and combo entries left by the first load and shows one message.
  LoadCategories(state, window);
  EXPECT_EQ(window.messages.size(), 1u);
  EXPECT_TRUE(window.comboEntries.empty());
  EXPECT_TRUE(state.categoryIds.empty());
}

TEST_F(CategoryLoaderTest, PagesThatDiffer) {
  using Texts = std::vector<Text>;
  // The ids are expected as text. failureMessage is true for pages that yield nothing: no block,
  // no entries, or li and link touching.
  struct Case {
    std::string name, page;
    Texts ids;
    bool failureMessage;
  };
  const std::vector<Case> cases = {
      {"three in the block, one outside",
       Block(Entry("1", "a") + Entry("2", "b") + Entry("3", "c")) + "<ul>" + Entry("4", "d") +
           "</ul>",
       {"1", "2", "3"},
       false},
      {"entries before the block are not read",
       Entry("9", "z") + Block(Entry("1", "a")),
       {"1"},
       false},
      {"only the first block", Block(Entry("1", "a")) + Block(Entry("2", "b")), {"1"}, false},
      {"another link class is skipped",
       Block(Entry("1", "a") + Entry("2", "b", "pic") + Entry("3", "c")),
       {"1", "3"},
       false},
      {"one space between li and a",
       Block(Entry("1", "a", "pic new-clickstat", " ")),
       {"1"},
       false},
      {"li and a touching", Block(Entry("1", "a", "pic new-clickstat", "")), {}, true},
      {"letter case of tags does not matter",
       Block("<LI CLASS=\"game-list-item\" gid=\"5\">\n"
             "<A target=\"_blank\" href=\"x\" class=\"pic "
             "new-clickstat\" report='r'>\n<IMG "
             "class=\"pic-img\" data-original=\"d\" "
             "src=\"s\" onerror=\"o\" alt=\"n\""),
       {"5"},
       false},
      {"no block", Entry("1", "a"), {}, true},
      {"block without entries", Block("<li>nothing</li>"), {}, true},
      {"a line break inside an attribute value",
       Block("<li class=\"game-list-item\" gid=\"1\">\n<a target=\"_blank\" href=\"x\ny\" "
             "class=\"pic new-clickstat\" report='r'>\n<img class=\"pic-img\" data-original=\"d\" "
             "src=\"s\" onerror=\"o\" alt=\"n\"" +
             Entry("2", "b")),
       {"2"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServePage("/g", "<html><body>" + c.page + "</body></html>");
    // Each case gets a fresh window so its message count stands alone, while `state` is shared and
    // must be replaced by every load.
    RecordingWindow fresh;
    LoadCategories(state, fresh);
    EXPECT_EQ(state.categoryIds, c.ids);
    EXPECT_EQ(state.categoryNames.size(), c.ids.size());
    EXPECT_EQ(fresh.comboEntries, state.categoryNames);
    EXPECT_EQ(fresh.messages.size(), c.failureMessage ? 1u : 0u);
  }
}

TEST(CategoryPattern, IsExactlyTheSitesEntryForm) {
  // The pattern is compared verbatim. "\s+" needs at least one blank between tags, which is why
  // touching tags fail. The id must be digits in double quotes, the report must be single-quoted,
  // and the link's attributes must come in this order.
  EXPECT_EQ(CategoryPattern(),
            "<li class=\"game-list-item\" gid=\"(\\d+)\">\\s+<a target=\"_blank\" href=\".*?\" "
            "class=\"pic new-clickstat\" report='(.*?)'>\\s+<img class=\"pic-img\" "
            "data-original=\"(.*?)\" src=\"(.*?)\" onerror=\"(.*?)\" alt=\"(.*?)\"");
}

}  // namespace
}  // namespace quillane
