// How texts reach the console: UTF-8 cells without tabs or line breaks, JSON string literals.

#include <gtest/gtest.h>

#include "cli/ConsoleText.h"
#include "text/JsonString.h"
#include "text/Literals.h"

namespace quillane {
namespace {

TEST(ConsoleText, CellsAreUtf8WithoutTabsOrLineBreaks) {
  struct Case {
    Text text;
    std::string cell;
  };
  const Case cases[] = {
      {"", ""},
      {"a\tb\r\nc", "a b  c"},
      {"\t", " "},
      {Cp936("超清\t蓝光"), "超清 蓝光"},
      {"https://h/x.flv?a=1&b=2", "https://h/x.flv?a=1&b=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ConsoleCell(c.text), c.cell);
  }
}

TEST(ConsoleText, JsonStringsEscapeQuotesBackslashesAndControls) {
  struct Case {
    std::string utf8;
    std::string json;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"\"", R"("\"")"},
      {"\\", R"("\\")"},
      {"a\nb\rc\td", R"("a\nb\rc\td")"},
      {std::string("\x01\x1f", 2), R"("\u0001\u001f")"},
      {"/", R"("/")"},
      {"超清", "\"超清\""},
      {"\x7f", "\"\x7f\""},
      {"😀", "\"😀\""},
      // Bytes that are no UTF-8: each is the replacement character, the rest kept.
      {"a\xff"
       "b",
       R"("a\ufffdb")"},
      {"\xe8\xb6", R"("\ufffd\ufffd")"},
      {"\xc0\xaf", R"("\ufffd\ufffd")"},
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"\xe8\xb6\x85\x80", "\"超\\ufffd\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(JsonString(c.utf8), c.json);
  }
}

}  // namespace
}  // namespace quillane
