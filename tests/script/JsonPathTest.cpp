// The plain-path lookup, which a program's paths take without building keys, gives exactly what
// the general path reader gives, and leaves every other form of path to it.

#include <gtest/gtest.h>

#include <string>

#include "script/JsonLiteralParser.h"
#include "script/JsonPath.h"

namespace quillane::json {
namespace {

String Wide(std::string_view ascii) {
  return String(ascii.begin(), ascii.end());
}

TEST(JsonPath, PlainPathsLeadWhereTheGeneralReaderLeads) {
  const LiteralResult parsed = ParseLiteral(
      Wide(R"({stream:{data:[{list:[{url:"a"},{url:"b"}],n:1}],"0":"zero",x:null},$a_1:[[7]],)"
           R"(len:"abc",nothing:undefined})"));
  ASSERT_EQ(parsed.outcome, LiteralResult::Outcome::Parsed);
  const Value& root = parsed.value;
  const char* plain[] = {
      "stream",
      "stream.data[0].list[1].url",
      "stream.data[0].list[2].url",  // an index past the end: undefined, then a step on it
      "stream.data[0].n",
      "stream.data[5]",
      "stream.x",
      "stream.x.y",  // a step on null
      "stream.missing.y",
      "$a_1[0][0]",
      "len.length",
      "len[1]",
      "nothing",
      "nothing.more",
      "stream.data[0]",
      "stream.data[999999999]",
  };
  for (const char* path : plain) {
    SCOPED_TRACE(path);
    const std::optional<PathLookup> fast = LookupPlainPath(root, path);
    ASSERT_TRUE(fast.has_value()) << "a plain path";
    const std::optional<PathKeys> keys = ParsePath(Wide(path), PathJoin::BracketAware);
    ASSERT_TRUE(keys.has_value());
    const PathLookup general = Lookup(root, *keys);
    EXPECT_EQ(fast->ok, general.ok);
    EXPECT_EQ(fast->value, general.value) << "the very same value";
  }
  const char* others[] = {
      "",
      "[0]",
      "stream.data[00]",
      "stream.data[-1]",
      "stream['0']",
      "a .b",
      "stream.",
      "stream..data",
      "stream.0",
      "stream.data[0",
      "1abc",
      "stream.\\u0061",
      "stream.data[1234567890]",
  };
  for (const char* path : others) {
    SCOPED_TRACE(path);
    EXPECT_EQ(LookupPlainPath(root, path), std::nullopt) << "left to the general reader";
  }
}

}  // namespace
}  // namespace quillane::json
