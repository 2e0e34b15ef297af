// TextBetween: the leftmost left marker wins, "#引号" stands for a double quote in markers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/Literals.h"
#include "text/TextBetween.h"

namespace quillane {
namespace {

TEST(TextBetween, TheTextBetweenTheFirstMarkersFromTheStart) {
  // Per the Literals test below, QuoteToken is "#" followed by the code page 936 bytes D2 FD BA
  // C5.
  const Text quote = QuoteToken();
  struct Case {
    std::string name, text, left, right;
    std::string expected;
  };
  // In "\x81[x][y]" the lead byte 0x81 takes the first '[' as its trail byte, so the first left
  // marker is the one before y; after "\x80" the euro sign stands alone, yet a following 0x81
  // again swallows the '['.
  const std::vector<Case> cases = {
      {"state", "x\"state\":\"OFF\",y", "\"state\":\"", "\"", "OFF"},
      {"no left marker", "abc", "x", "c", ""},
      {"no right marker after the left one", "]a[b", "[", "]", ""},
      {"left marker at the very end", "abc[", "[", "]", ""},
      {"markers adjacent", "a[]b", "[", "]", ""},
      {"leftmost left marker wins", "[a [b]", "[", "]", "a [b"},
      {"first left marker without right", "[a <b> [c", "[", "]", ""},
      {"quote token in both markers", "a\"b\"c", quote, quote, "b"},
      {"quote token inside a marker", "<p class=\"x\">v</p>", "class=" + quote + "x" + quote + ">",
       "<", "v"},
      {"case differs", "<A>v</A>", "<a>", "</a>", ""},
      {"empty text", "", "a", "b", ""},
      {"markers never start on a trail byte",
       "\x81[x]"
       "[y]",
       "[", "]", "y"},
      // The euro sign (0x80) and 0xFF are characters of one byte, so a marker right after one
      // is found.
      {"a left marker after the euro sign", "\x80[x]", "[", "]", "x"},
      {"a left marker after 0xFF", "\xFF[x]", "[", "]", "x"},
      {"a right marker after the euro sign", "[x\x80]y]", "[", "]", "x\x80"},
      {"a right marker after 0xFF", "[x\xFF]y]", "[", "]", "x\xFF"},
      {"a lead byte after the euro sign takes the marker as its trail byte", "\x80\x81[x][y]", "[",
       "]", "y"},
      {"a name ending in the euro sign between quote tokens", "n=\"\xC8\xC8\x80\";", quote, quote,
       "\xC8\xC8\x80"},
      {"a state after the euro sign", "\x80\"state\":\"OFF\x80\",", "\"state\":\"", "\"",
       "OFF\x80"},
  };
  for (const Case& c : cases) {
    // Labels each failing expectation with its case name.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TextBetween(c.text, c.left, c.right), c.expected);
  }
}

TEST(TextBetween, StartAndIgnoreCase) {
  // Positions count from 1: '[' is 1 and the second '[' is 5, so start 2 skips the first marker
  // and gives "b"; start 0 reads from the beginning and gives "a".
  EXPECT_EQ(TextBetween("[a] [b]", "[", "]", 2), "b");
  EXPECT_EQ(TextBetween("[a] [b]", "[", "]", 0), "a");
  // The last argument ignores case, so "<a>" finds "<A>".
  EXPECT_EQ(TextBetween("<A>v</A>", "<a>", "</a>", 0, true), "v");
}

TEST(Literals, ChineseLiteralsAreCodePage936Bytes) {
  EXPECT_EQ(QuoteToken(), "#\xD2\xFD\xBA\xC5");
  // Each line pins the bytes that Cp936 makes of a source literal; "abc" stays as it is and "热€户"
  // puts the euro sign as the single byte 0x80 between two pairs.
  EXPECT_EQ(Cp936("’"), "\xA1\xAF");
  EXPECT_EQ(Cp936("信息："), "\xD0\xC5\xCF\xA2\xA3\xBA");
  EXPECT_EQ(Cp936("热€户"), "\xC8\xC8\x80\xBB\xA7");
  EXPECT_EQ(Cp936("迎"), "\xD3\xAD");
  EXPECT_EQ(Cp936("abc"), "abc");
}

}  // namespace
}  // namespace quillane
