// What JsonDocument::Parse accepts and what the writer gives back: JSON plus the script
// language's literal forms, never code.

#include <gtest/gtest.h>

#include <string>

#include "script/JsonDocument.h"
#include "text/Literals.h"

namespace quillane {
namespace {

// One input, with the expected return of Parse and the document's writing afterwards, whether the
// parse succeeded or not.
struct ParseCase {
  const char* text;
  bool parsed;
  const char* json;  // ToJson afterwards
};

void CheckParseCases(const std::vector<ParseCase>& cases) {
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh document for each case, so the writing reflects only this parse.
    JsonDocument document;
    EXPECT_EQ(document.Parse(c.text), c.parsed);
    EXPECT_EQ(document.ToJson(), c.json);
  }
}

TEST(JsonLiteral, RefusesCodeAndBrokenText) {
  CheckParseCases({
      {"{", false, "null"},
      {"[1,2", false, "null"},
      {"{a:1", false, "null"},
      {"}", false, "null"},
      {"alert(1)", false, "null"},
      {"a", false, "null"},
      {"[a]", false, "null"},
      {"{a:b}", false, "null"},
      {"{a}", false, "null"},
      {"{[k]:1}", false, "null"},
      {"{get a(){return 1}}", false, "null"},
      {"function(){}", false, "null"},
      {"(function(){})()", false, "null"},
      {"new Array(3)", false, "null"},
      {"1+2", false, "null"},
      {"(1)", false, "null"},
      {"1,2", false, "null"},
      {"1;2", false, "null"},
      {"--1", false, "null"},
      {"++1", false, "null"},
      {"-true", false, "null"},
      {"-'1'", false, "null"},
      {"`x`", false, "null"},
      {"/x/", false, "null"},
      {"[1 2]", false, "null"},
      {"{a:1,,b:2}", false, "null"},
      {"{,}", false, "null"},
      {"[1]]", false, "null"},
      {"'abc", false, "null"},
      {"'a\nb'", false, "null"},
      {"\"a\rb\"", false, "null"},
      {"/* open", false, "null"},
      {"1 /", false, "null"},
      {"0x", false, "null"},
      {"0xg", false, "null"},
      {"1e", false, "null"},
      {"1e+", false, "null"},
      {"3in", false, "null"},
      {"1.5.2", false, "null"},
      {"012.5", false, "null"},
      {"'\\x4'", false, "null"},
      {"'\\u12'", false, "null"},
      {"'\\u{110000}'", false, "null"},
      {"tru\\u0065", false, "null"},
      {"True", false, "null"},
      {"Inf", false, "null"},
      {"[\\u0031]", false, "null"},
  });
}

TEST(JsonLiteral, NullUndefinedAndEmptyTextGiveFalse) {
  // All of these give false, but only null leaves something to write. Empty text, text of only
  // white space or comments, and undefined write nothing.
  CheckParseCases({
      {"", false, ""},
      {"   ", false, ""},
      {"/* nothing */ // here", false, ""},
      {"undefined", false, ""},
      {"null", false, "null"},
      {" null ", false, "null"},
  });
}

TEST(JsonLiteral, DocumentedResults) {
  // Values that are false as conditions, such as 0, false and the empty containers, still parse as
  // true. Only null, undefined and no value give false.
  CheckParseCases({
      {"0", true, "0"},
      {"false", true, "false"},
      {"[]", true, "[]"},
      {"{}", true, "{}"},
      {"{a:1}", true, "{\"a\":1}"},
      {"{'a':'x'}", true, "{\"a\":\"x\"}"},
  });
}

TEST(JsonLiteral, ScriptLiteralForms) {
  CheckParseCases({
      {"{a:1,b_2:'x',$c:[true,false,null]}", true,
       "{\"a\":1,\"b_2\":\"x\",\"$c\":[true,false,null]}"},
      {"{if:1,null:2,true:3}", true, "{\"if\":1,\"null\":2,\"true\":3}"},
      {"{1:'a',0x10:'b',1e3:'c',.5:'d'}", true,
       "{\"1\":\"a\",\"16\":\"b\",\"1000\":\"c\",\"0.5\":\"d\"}"},
      {"{\\u0061b:1}", true, "{\"ab\":1}"},
      {"0x1F", true, "31"},
      {"0XfF", true, "255"},
      {"012", true, "10"},
      {"-012", true, "-10"},
      {"00", true, "0"},
      {"08", true, "8"},
      {"019.5", true, "19.5"},
      {"+1", true, "1"},
      {"- 1", true, "-1"},
      {"- -1", true, "1"},
      {"+-1", true, "-1"},
      {"-/*c*/1", true, "-1"},
      {".5", true, "0.5"},
      {"5.", true, "5"},
      {"1.e2", true, "100"},
      {"[NaN,Infinity,-Infinity]", true, "[null,null,null]"},
      {"[undefined]", true, "[null]"},
      {"{a:undefined,b:1}", true, "{\"b\":1}"},
      {"[1,]", true, "[1]"},
      {"[1,,2]", true, "[1,null,2]"},
      {"[,]", true, "[null]"},
      {"[,,]", true, "[null,null]"},
      {"{a:1,}", true, "{\"a\":1}"},
      {"{a:1,b:2,a:3}", true, "{\"a\":3,\"b\":2}"},
      {"// lead\n[1 /* mid */ ,2]\n// tail", true, "[1,2]"},
      {"\t\v\f [1]", true, "[1]"},
  });
}

TEST(JsonLiteral, StringEscapesOfTheScriptLanguage) {
  CheckParseCases({
      {"'it\\'s'", true, "\"it's\""},
      {"\"a\\\"b\"", true, "\"a\\\"b\""},
      {"'\\x41\\u0042\\u{43}'", true, "\"ABC\""},
      {"'\\101\\0\\08'", true, "\"A\\u0000\\u00008\""},
      {"'\\101\\400'", true, "\"A 0\""},
      {"'\\8\\9\\q'", true, "\"89q\""},
      {"'a\\\nb\\\r\nc'", true, "\"abc\""},
      {"'\\b\\f\\n\\r\\t\\v'", true, "\"\\b\\f\\n\\r\\t\\u000b\""},
      // Raw control characters other than line breaks stand in strings as they are.
      {"'a\tb\x01'", true, "\"a\\tb\\u0001\""},
  });
}

TEST(JsonLiteral, LoneStringIsTheString) {
  // Evaluated as code once; here a string literal stays the string it spells.
  CheckParseCases({
      {"\"alert(1)\"", true, "\"alert(1)\""},
      {"'abc'", true, "\"abc\""},
      {"''", true, "\"\""},
  });
}

TEST(JsonLiteral, NestingLimit) {
  const auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
  };
  JsonDocument document;
  // One level past the limit is refused and leaves a null root. Unclosed runs of 100000 brackets
  // or braces, and 200000 open objects, are refused as well.
  EXPECT_FALSE(document.Parse(nested(json::kMaxNestingDepth + 1)));
  EXPECT_EQ(document.ToJson(), "null");
  EXPECT_FALSE(document.Parse(std::string(100000, '[')));
  EXPECT_FALSE(document.Parse(std::string(100000, '{')));
  std::string objects;
  for (int i = 0; i < 200000; ++i)
    objects += "{a:";
  EXPECT_FALSE(document.Parse(objects));
  ASSERT_TRUE(document.Parse(nested(json::kMaxNestingDepth)));
  // Exactly kMaxNestingDepth levels parse and are written back unchanged.
  EXPECT_EQ(document.ToJson(), nested(json::kMaxNestingDepth));
}

TEST(JsonLiteral, SizeLimit) {
  JsonDocument document;
  std::string text = "\"" + std::string(json::kMaxTextBytes - 2, 'x') + "\"";
  EXPECT_TRUE(document.Parse(text));
  // Inserting one byte makes the text one byte past kMaxTextBytes, so it is refused even though it
  // is a valid string.
  text.insert(1, "x");
  EXPECT_FALSE(document.Parse(text));
  EXPECT_EQ(document.ToJson(), "null");
}

TEST(JsonLiteral, LargeObjectsKeepEveryMemberInOrder) {
  // A repeated name keeps its first place and takes the last value. How the parse's time grows
  // with the number of members is measured by bench_json_document (a linear fit).
  std::string text = "{";
  for (int i = 0; i < 100000; ++i)
    text += "k" + std::to_string(i) + ":" + std::to_string(i) + ",";
  text += "k5:'again'}";
  JsonDocument document;
  ASSERT_TRUE(document.Parse(text));
  // The count is 100000 members, not 100001: the repeated k5 merged into its first place, as
  // names[5] shows.
  EXPECT_EQ(document.Count(), 100000);
  EXPECT_EQ(document.GetText("k5"), "again");
  EXPECT_EQ(document.GetText("k99999"), "99999");
  std::vector<Text> names;
  ASSERT_EQ(document.KeyNames(names), 100000);
  EXPECT_EQ(names[5], "k5");
}

struct WriteCase {
  const char* text;
  const char* json;
};

TEST(JsonWriter, NumbersInTheShortestScriptForm) {
  // Unlike GetText's 13 digits, whole numbers up to 1e20 are written in full, and 1e21 switches to
  // an exponent. 1e-7 takes an exponent, while 0.000001 does not. -0 writes 0. 1e400 overflows to
  // Infinity and writes null, and 1e-400 underflows to 0. Integers past 2^53 are rounded to the
  // nearest double, so 9007199254740993 gives 9007199254740992.
  const std::vector<WriteCase> cases = {
      {"1e21", "1e+21"},
      {"1e20", "100000000000000000000"},
      {"123456789012345680000", "123456789012345680000"},
      {"0.000001", "0.000001"},
      {"1e-7", "1e-7"},
      {"1.5e-10", "1.5e-10"},
      {"0.1", "0.1"},
      {"-0", "0"},
      {"-2.5", "-2.5"},
      {"2000", "2000"},
      {"1e13", "10000000000000"},
      {"5e-324", "5e-324"},
      {"1.7976931348623157e308", "1.7976931348623157e+308"},
      {"1e400", "null"},
      {"1e-400", "0"},
      {"0x10000000000000001", "18446744073709552000"},
      {"9007199254740993", "9007199254740992"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.text);
    JsonDocument document;
    ASSERT_TRUE(document.Parse(c.text));
    EXPECT_EQ(document.ToJson(), c.json);
  }
}

TEST(JsonWriter, EscapesOfJson2) {
  const std::vector<WriteCase> cases = {
      {"'\\\\ \\\" /'", "\"\\\\ \\\" /\""},
      {"'\\u0000\\u001f\\u007f\\u009f\\u00a0'", "\"\\u0000\\u001f\\u007f\\u009f?\""},
      {"'\\u00ad\\u0600\\u0604\\u0605'", "\"\\u00ad\\u0600\\u0604?\""},
      {"'\\u070f\\u17b4\\u17b5\\u200b\\u200c\\u200f'", "\"\\u070f\\u17b4\\u17b5?\\u200c\\u200f\""},
      {"'\\u2027\\u2028\\u202f\\u2060\\u206f\\ufeff\\ufff0\\uffff'",
       "\"?\\u2028\\u202f\\u2060\\u206f\\ufeff\\ufff0\\uffff\""},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.text);
    JsonDocument document;
    ASSERT_TRUE(document.Parse(c.text));
    EXPECT_EQ(document.ToJson(), c.json);
  }
}

TEST(JsonWriter, ChineseTextStaysCodePage936) {
  JsonDocument document;
  // Unquoted names in code page 936 are accepted and written quoted, with their bytes left as they
  // are rather than escaped.
  ASSERT_TRUE(document.Parse(Cp936("{名称:'直播',\"清晰度\":[\"蓝光\"]}")));
  EXPECT_EQ(document.ToJson(), Cp936("{\"名称\":\"直播\",\"清晰度\":[\"蓝光\"]}"));
  EXPECT_EQ(document.GetText(Cp936("名称")), Cp936("直播"));
  EXPECT_EQ(document.GetText(Cp936("清晰度[0]")), Cp936("蓝光"));
}

}  // namespace
}  // namespace quillane
