// Finding a header by name and reading a status line: the one place each that the engines ask,
// for the redirect's Location, the announced body length, the lines kept from another origin,
// the request object's header settings and the status of every response.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "http/detail/HeaderLookup.h"
#include "http/detail/StatusCode.h"

namespace quillane {
namespace {

TEST(HeaderLookup, ALineOfTheNameGivesItsValueWithoutBlanks) {
  struct Case {
    const char* line;
    const char* name;
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"Location: /next", "Location", "/next"},
      {"location:/next", "Location", "/next"},
      {"LOCATION: \t /next \t\r\n", "location", "/next"},  // as libcurl hands a line over
      {"Content-Length:", "Content-Length", ""},
      {"Content-Length:   \r\n", "Content-Length", ""},
      {"X-A: a: b", "X-A", "a: b"},                    // the first colon ends the name
      {"Locations: /next", "Location", std::nullopt},  // another name
      {"Location : /next", "Location", std::nullopt},  // a blank belongs to the name
      {" Location: /next", "Location", std::nullopt},
      {"Location /next", "Location", std::nullopt},  // no colon
      {"", "Location", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto value = HeaderLineValue(c.line, c.name);
    EXPECT_EQ(value ? std::optional<std::string>(*value) : std::nullopt, c.value);
  }
}

TEST(HeaderLookup, ABlockGivesItsFirstLineOfTheName) {
  const std::string block =
      "HTTP/1.1 302 Found\r\nSet-Cookie: a=1\r\nlocation: /first\r\nLocation: /second\r\n\r\n";
  EXPECT_EQ(HeaderOf(block, "Location"), "/first");
  EXPECT_EQ(HeaderOf(block, "set-cookie"), "a=1");
  EXPECT_EQ(HeaderOf(block, "Content-Length"), std::nullopt);
  EXPECT_EQ(HeaderOf("X-Last: no line end", "X-Last"), "no line end");
  EXPECT_EQ(HeaderOf("", "X"), std::nullopt);
}

TEST(HeaderLookup, NamesCompareWithoutTheCaseOfAsciiLetters) {
  EXPECT_TRUE(SameHeaderName("Cookie", "cOOKIE"));
  EXPECT_TRUE(SameHeaderName("X-1", "x-1"));
  EXPECT_FALSE(SameHeaderName("Cookie", "Cookies"));
  EXPECT_FALSE(SameHeaderName("X-\xC4", "x-\xE4"));  // bytes above ASCII stay as they are
}

TEST(StatusCode, TheThreeDigitsAfterTheFirstBlank) {
  struct Case {
    const char* line;
    int status;
  };
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\n", 200},
      {"HTTP/1.0 404", 404},
      {"HTTP/2 301 Moved", 301},
      {"HTTP/1.1 1000 Too Many", 100},  // a code has three digits
      {"HTTP/1.1 20", 0},
      {"HTTP/1.1 2x0 OK", 0},
      {"HTTP/1.1", 0},
      {"http/1.1 200 OK", 0},  // not a status line
      {"ICY 200 OK", 0},
      {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(StatusCodeOf(c.line), c.status);
  }
}

}  // namespace
}  // namespace quillane
