// Header block normalisation and cookie collection and merging.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http/HeaderCookies.h"

namespace quillane {
namespace {

TEST(NormalizeHeaders, NamesCapitalisedLinesTrimmedAndJoined) {
  struct Case {
    std::string name, block, expected;
  };
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"capitalises each word", "content-type: text/html\r\nx-requested-with: XMLHttpRequest",
       "Content-Type: text/html\r\nX-Requested-With: XMLHttpRequest"},
      {"drops, empties and dashes",
       "accept:*/*\r\nReferer: a: b\r\nfoo: \r\nX-: 1\r\n-x-y: 2\r\nAccept: */*",
       "Referer: \r\nFoo: \r\nX: 1\r\n-X-Y: 2\r\nAccept: */*"},
      {"never lower-cases", "USER-AGENT: a", "USER-AGENT: a"},
      {"empty lines and a final break", "A: 1\r\n\r\nB: 2\r\n", "A: 1\r\nB: 2"},
      {"values kept as they are", "x: Mixed Case  ", "X: Mixed Case  "},
      {"repeated names kept in order", "a: 1\r\nb: 2\r\na: 3", "A: 1\r\nB: 2\r\nA: 3"},
      {"bare LF is not a line break", "a: 1\nb: 2", "A: "},
      {"double-byte name", "\xD6\xB1-a: 1", "\xD6\xB1-A: 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NormalizeHeaders(c.block), c.expected);
  }
}

// HeaderValue takes everything after the first colon, trimmed, so "Foo: bar" keeps its inner
// colon. CapitalizeWord raises only a leading ASCII lower-case letter and leaves the remaining
// bytes as they are.
TEST(HeaderLine, ValueNameAndCapitalize) {
  EXPECT_EQ(HeaderValue("User-Agent: Foo: bar "), "Foo: bar");
  EXPECT_EQ(HeaderValue("nocolon"), "");
  EXPECT_EQ(HeaderValue("X:"), "");
  EXPECT_EQ(HeaderValue(":v"), "v");
  EXPECT_EQ(HeaderName(" Accept : x"), "Accept");
  EXPECT_EQ(HeaderName("nocolon"), "");
  EXPECT_EQ(CapitalizeWord("abc"), "Abc");
  EXPECT_EQ(CapitalizeWord("aBC"), "ABC");
  EXPECT_EQ(CapitalizeWord(""), "");
  EXPECT_EQ(CapitalizeWord("1a"), "1a");
  EXPECT_EQ(CapitalizeWord("\xB0\xA1"), "\xB0\xA1");
}

// TextBefore gives an empty string both when the marker is absent and when it stands first, so
// callers cannot tell those apart.
TEST(TextBefore, TheTextUpToTheMarkerOrEmpty) {
  EXPECT_EQ(TextBefore("a[1].b", "["), "a");
  EXPECT_EQ(TextBefore("abc", "x"), "");
  EXPECT_EQ(TextBefore("a.b.c", ".", 3), "a.b");  // counted from the text's start
  EXPECT_EQ(TextBefore("a.b", ".", -4), "a");
  // A true fourth argument makes "x" match "X"; with false the marker is not found.
  EXPECT_EQ(TextBefore("aXb", "x", 1, true), "a");
  EXPECT_EQ(TextBefore("aXb", "x", 1, false), "");
  EXPECT_EQ(TextBefore(".a", "."), "");
}

// Only lines starting with "Set-Cookie: " exactly count, so "set-cookie: x=1" and "Set-Cookie:y=2"
// are left out. Each counted line gives its text up to the first ";", trimmed, and the items are
// joined with "; ".
TEST(CollectSetCookies, TheItemOfEverySetCookieLine) {
  struct Case {
    std::string name, block, expected;
  };
  const std::vector<Case> cases = {
      {"documented example",
       "HTTP/1.1 302 Found\r\nSet-Cookie: sid=abc; path=/; HttpOnly\r\nSet-Cookie: lang=zh\r\n"
       "Set-Cookie: old=deleted; path=/\r\nset-cookie: x=1\r\nSet-Cookie:y=2\r\n\r\n",
       "sid=abc; lang=zh; old=deleted"},
      {"none", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n", ""},
      {"empty", "", ""},
      {"value with equals signs", "Set-Cookie: t=a=b; path=/\r\n", "t=a=b"},
      {"trailing spaces", "Set-Cookie:  k=v  \r\n", "k=v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CollectSetCookies(c.block), c.expected);
  }
}

// Trace of the first case: received a=1 and b=2 (the second b=2 is dropped as a duplicate) come
// first, and c=deleted removes c. Of the sent items, a and c are then skipped, only the first e is
// kept, and "f = 7" is trimmed to "f=7". The received field keeps every item, "deleted" ones
// included, joined by ";" with no blanks.
TEST(MergeCookies, ReceivedItemsReplaceSentOnesOfTheSameName) {
  struct Case {
    std::string name, sent, received, merged, receivedAfter;
  };
  const std::vector<Case> cases = {
      {"received replace and delete", "a=0; c=3; e=5; e=6; f = 7", "a=1; b=2; c=deleted; b=2",
       "a=1; b=2; e=5; f=7", "a=1;b=2;c=deleted;b=2"},
      {"two received with one name", "a=1", "a=2; a=3", "a=2; a=3", "a=2;a=3"},
      {"deleted among the sent", "k=deleted; m=1", "", "m=1", ""},
      {"identical items once", "x=1; x=1; y=2", "", "x=1; y=2", ""},
      {"both empty", "", "", "", ""},
      {"empty item survives", "a=1;;b=2", "", "a=1; ; b=2", ""},
      {"bare names", "flag; a=1", "flag=2", "flag=2; a=1", "flag=2"},
      {"names are case-sensitive", "A=1", "a=2", "a=2; A=1", "a=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MergedCookies result = MergeCookies(c.sent, c.received);
    EXPECT_EQ(result.merged, c.merged);
    EXPECT_EQ(result.received, c.receivedAfter);
  }
}

// The first ten characters show the received order is kept, and the last five show the sent item
// placed after all 200000 received ones.
TEST(MergeCookies, ManyItemsKeepTheirOrderAndTheSentOnesComeLast) {
  // A hostile response may set very many cookies. This checks the merge's result for them; how
  // its time grows with their number is measured by bench_header_cookies (a linear fit).
  std::string received;
  for (int i = 0; i < 200000; ++i)
    received += "k" + std::to_string(i) + "=v; ";
  const MergedCookies result = MergeCookies("old=1", received);
  EXPECT_EQ(result.merged.substr(0, 10), "k0=v; k1=v");
  EXPECT_EQ(result.merged.substr(result.merged.size() - 5), "old=1");
}

// CookieName trims blanks and takes the text before "=", or the whole item if there is none.
// HasCookie compares names case-sensitively. IndexOfItem gives the 1-based position of the first
// equal item, or -1.
TEST(CookieItems, NameHasAndIndex) {
  EXPECT_EQ(CookieName(" a = 1"), "a");
  EXPECT_EQ(CookieName(" flag "), "flag");
  EXPECT_EQ(CookieName("=v"), "");
  EXPECT_TRUE(HasCookie({"x=1", "a=2"}, "a"));
  EXPECT_FALSE(HasCookie({"x=1", "A=2"}, "a"));
  EXPECT_FALSE(HasCookie({}, "a"));
  EXPECT_EQ(IndexOfItem({"a", "b", "a"}, "a"), 1);
  EXPECT_EQ(IndexOfItem({"a", "b"}, "b"), 2);
  EXPECT_EQ(IndexOfItem({"a", "b"}, "c"), -1);
  EXPECT_EQ(IndexOfItem({}, ""), -1);
}

// Empty items are deduplicated like any other item, so "; ; " leaves one. An empty item after the
// final separator is dropped, as "a,b," shows.
TEST(DistinctJoin, EachItemOnceInFirstOrder) {
  EXPECT_EQ(DistinctJoin("a; b; a; ; ; c", "; "), "a; b; ; c");
  EXPECT_EQ(DistinctJoin("", "; "), "");
  EXPECT_EQ(DistinctJoin("a,a,a", ","), "a");
  EXPECT_EQ(DistinctJoin("a,b,", ","), "a,b");
}

}  // namespace
}  // namespace quillane
