// The 25 operations of JsonDocument: queries by path, changes, clones and the text crossings.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "script/JsonDocument.h"
#include "text/Literals.h"

namespace quillane {
namespace {

// The root has four members: an array of three numbers, an object of two, an empty array and a
// one-character string. The empty path's Count of 4 in QueriesByPath is this member count.
constexpr const char* kDocument = R"({"list":[10,20,30],"o":{"a":1,"b":2},"e":[],"s":"x"})";

// EXPECT rather than ASSERT: a failed parse is reported with its text, and the document is still
// returned in its failed state, so the calling test goes on.
JsonDocument Parsed(const Text& text) {
  JsonDocument document;
  EXPECT_TRUE(document.Parse(text)) << text;
  return document;
}

// One path together with the expected answer of each query: Count, GetText plain and as JSON,
// KindOf and Has.
struct PathCase {
  const char* path;
  int count;
  const char* text;
  const char* json;
  JsonKind kind;
  bool has;
};

TEST(JsonDocument, QueriesByPath) {
  const JsonDocument document = Parsed(kDocument);
  // The cases separate two kinds of failure. A path that cannot be evaluated gives Count 0 and
  // KindOther; one that evaluates to nothing gives -2 and KindAbsent. "s.x" is absent because a
  // string has no member x, but "s.x.y" reads a member of that absent value, so it cannot be
  // evaluated. An index is read as a value, so "01", "'1'" and "1.0" all reach element 1.
  const std::vector<PathCase> cases = {
      // Paths that cannot be evaluated first.
      {"none.deeper", 0, "", "", JsonKind::KindOther, false},
      {"s..x", 0, "", "", JsonKind::KindOther, false},
      {"list[", 0, "", "", JsonKind::KindOther, false},
      {"list[x]", 0, "", "", JsonKind::KindOther, false},
      {"1list", 0, "", "", JsonKind::KindOther, false},
      {"list 1", 0, "", "", JsonKind::KindOther, false},
      {"list[0]=1", 0, "", "", JsonKind::KindOther, false},
      {".list", 0, "", "", JsonKind::KindOther, false},
      // The empty path: Count and KindOf take the root, GetText and Has cannot.
      {"", 4, "", "", JsonKind::KindObject, false},
      {"list", 3, "10,20,30", "[10,20,30]", JsonKind::KindArray, true},
      {"o", 2, "[object Object]", R"({"a":1,"b":2})", JsonKind::KindObject, true},
      {"e", 0, "", "[]", JsonKind::KindArray, true},
      {"s", 1, "x", R"("x")", JsonKind::KindString, true},
      {"none", -2, "", "", JsonKind::KindAbsent, false},
      {"list[1]", 1, "20", "20", JsonKind::KindNumber, true},
      {"list[3]", -2, "", "", JsonKind::KindAbsent, false},
      {"list[-1]", -2, "", "", JsonKind::KindAbsent, false},
      {"list[01]", 1, "20", "20", JsonKind::KindNumber, true},
      {"list['1']", 1, "20", "20", JsonKind::KindNumber, true},
      {"list[1.0]", 1, "20", "20", JsonKind::KindNumber, true},
      {"list.x", -2, "", "", JsonKind::KindAbsent, false},
      {"o.a", 1, "1", "1", JsonKind::KindNumber, true},
      {"o[\"b\"]", 1, "2", "2", JsonKind::KindNumber, true},
      {" o . b ", 1, "2", "2", JsonKind::KindNumber, true},
      {"s.x", -2, "", "", JsonKind::KindAbsent, false},
      {"s.x.y", 0, "", "", JsonKind::KindOther, false},
      {"s[0]", -2, "", "", JsonKind::KindAbsent, false},
  };
  // All five queries run on every path, so each case also shows where the queries differ on the
  // same path.
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(document.Count(c.path), c.count);
    EXPECT_EQ(document.GetText(c.path), c.text);
    EXPECT_EQ(document.GetText(c.path, true), c.json);
    EXPECT_EQ(document.KindOf(c.path), c.kind);
    EXPECT_EQ(document.Has(c.path), c.has);
  }
}

TEST(JsonDocument, LeadingBracketJoinsOnlyWhereBracketAware) {
  const JsonDocument document = Parsed(R"([{"name":"a","n":2.5},[7]])");
  // GetText, Count, KeyNames and GetObject accept a path that opens with a bracket and apply it to
  // the root, so "[0].name" reads the member name of element 0.
  EXPECT_EQ(document.GetText("[0].name"), "a");
  EXPECT_EQ(document.GetText("[0]", true), R"({"name":"a","n":2.5})");
  EXPECT_EQ(document.Count("[1]"), 1);
  EXPECT_EQ(document.Count("[0]"), 2);
  // A number through a leading bracket takes the script language's own conversion.
  EXPECT_EQ(document.GetText("[0].n"), "2.5");
  EXPECT_EQ(document.GetText("[1][0]"), "7");
  std::vector<Text> names;
  EXPECT_EQ(document.KeyNames(names, "[0]"), 2);
  EXPECT_EQ(document.GetObject("[1]").ToJson(), "[7]");
  // Plain joining puts a "." before the path: a leading bracket cannot be evaluated.
  EXPECT_EQ(document.KindOf("[0]"), JsonKind::KindOther);
  EXPECT_FALSE(document.Has("[0].name"));
  // GetNumber is one of the plain-joining queries, so it gives 0 here rather than 2.5.
  EXPECT_EQ(document.GetNumber("[0].n"), 0);
  EXPECT_EQ(document.GetPropertyJson("[0]"), "");
  // With no path, KindOf reads the root itself, which needs no joining, so the root array is
  // found.
  EXPECT_EQ(document.KindOf(), JsonKind::KindArray);
}

TEST(JsonDocument, NumbersThroughGetText) {
  const JsonDocument document = Parsed(
      "{a:2000,b:0.25,c:100000000000,d:1e13,e:2.5,f:1234567,g:-0.5,h:0.00001,i:1e21,"
      "j:0.1,k:1234567890123456,l:-0,m:NaN,n:Infinity}");
  // GetText keeps at most 13 significant digits. 1e13 needs 14, so it comes back as "1e+13", while
  // 100000000000 (12 digits) stays whole. 1234567890123456 is rounded to "1.234567890123e+15", and
  // 0.00001 gives "1e-05". Unlike the writer, -0 keeps its sign, and NaN and Infinity give "nan"
  // and "inf".
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"a", "2000"},
      {"b", "0.25"},
      {"c", "100000000000"},
      {"d", "1e+13"},
      {"e", "2.5"},
      {"f", "1234567"},
      {"g", "-0.5"},
      {"h", "1e-05"},
      {"i", "1e+21"},
      {"j", "0.1"},
      {"k", "1.234567890123e+15"},
      {"l", "-0"},
      {"m", "nan"},
      {"n", "inf"},
  };
  for (const auto& [path, expected] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(document.GetText(path), expected);
  }
}

TEST(JsonDocument, StringsComeBackAsTheyAre) {
  const JsonDocument document = Parsed(R"({"q":"say \"hi\"\\ \/","t":"a\tb","z":"ab\u0000cd"})");
  EXPECT_EQ(document.GetText("q"), R"(say "hi"\ /)");
  EXPECT_EQ(document.GetText("q", true), R"("say \"hi\"\\ /")");
  EXPECT_EQ(document.GetText("t"), "a\tb");
  // A text ends at its first zero; JSON writes the zero as an escape.
  EXPECT_EQ(document.GetText("z"), "ab");
  EXPECT_EQ(document.GetText("z", true), R"("ab\u0000cd")");
  // Count of a string is 1 whatever its length, even though its text was cut short.
  EXPECT_EQ(document.Count("z"), 1);
}

TEST(JsonDocument, CharactersCodePage936CannotHoldBecomeQuestionMarks) {
  const JsonDocument document =
      Parsed(Cp936(R"({"e":"\ud83d\ude00!","lone":"\ud800","cn":"\u76f4\u64ad","eur":"\u20ac"})"));
  // A surrogate pair is one character, so it becomes a single ? rather than two. A lone surrogate
  // also becomes ?.
  EXPECT_EQ(document.GetText("e"), "?!");
  EXPECT_EQ(document.GetText("lone"), "?");
  EXPECT_EQ(document.GetText("cn"), Cp936("直播"));
  EXPECT_EQ(document.GetText("eur"), "\x80");
  EXPECT_EQ(document.ToJson(), Cp936(R"({"e":"?!","lone":"?","cn":"直播","eur":")") + "\x80\"}");
}

// Names that differ only in such characters are written alike; parsing that writing merges them
// as the script language merges a repeated name: the later value in the earlier place.
TEST(JsonDocument, NamesWrittenAlikeMergeWhenTheWritingIsParsed) {
  const JsonDocument document = Parsed(R"({"a\u1010":1,"a\u1011":2,"b":3})");
  const Text written = document.ToJson();
  EXPECT_EQ(written, R"({"a?":1,"a?":2,"b":3})");
  // The second parse keeps the first "a?" position with the later value 2, and "b" keeps its
  // place.
  EXPECT_EQ(Parsed(written).ToJson(), R"({"a?":2,"b":3})");
}

TEST(JsonDocument, BrokenParseLeavesNull) {
  JsonDocument document;
  EXPECT_FALSE(document.Parse("{"));
  // Below a null root every path, bracketed or not, cannot be evaluated, so Count gives 0 and
  // KindOf gives KindOther.
  for (const char* path : {"a", "a.b", "[0]", "list[1]"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(document.GetText(path), "");
    EXPECT_EQ(document.Count(path), 0);
    EXPECT_EQ(document.KindOf(path), JsonKind::KindOther);
  }
  // The root itself is null, so with no path Count gives -2, KindOf gives KindAbsent, and ToJson
  // writes "null".
  EXPECT_EQ(document.Count(), -2);
  EXPECT_EQ(document.KindOf(), JsonKind::KindAbsent);
  EXPECT_EQ(document.ToJson(), "null");
}

TEST(JsonDocument, ParseForgetsTheOldValueEvenWhenItFails) {
  JsonDocument document;
  ASSERT_TRUE(document.Parse("{a:1,b:[1,2]}"));
  ASSERT_TRUE(document.Parse("{c:2}"));
  // A successful Parse replaces the whole value; no member of the earlier one survives.
  EXPECT_EQ(document.GetText("a"), "");
  EXPECT_EQ(document.ToJson(), R"({"c":2})");
  EXPECT_FALSE(document.Parse("[1,"));
  // A failed Parse drops the value as well, rather than keeping the last good one.
  EXPECT_EQ(document.GetText("c"), "");
  EXPECT_EQ(document.Count(), -2);
  EXPECT_FALSE(document.Parse(""));
  // Empty text writes nothing at all, unlike broken text, which writes "null".
  EXPECT_EQ(document.ToJson(), "");
}

TEST(JsonDocument, AFailedParseSaysWhichLimitTheTextPassed) {
  constexpr int kMax = json::kMaxNestingDepth;
  // A quote, kMaxTextBytes - 2 bytes and a closing quote make exactly kMaxTextBytes bytes, the
  // longest text allowed.
  const std::string longest = "\"" + std::string(json::kMaxTextBytes - 2, 'x') + "\"";
  struct Case {
    const char* name;
    std::string text;
    JsonParseProblem problem;
  };
  // Parse returns false for null just as for broken text, but LastParseProblem tells these apart
  // from the limits. The size limit counts bytes, so a single trailing space, though only white
  // space, makes the text TooLong. A text past a limit reports that limit even when it is also
  // broken, as the unclosed runs of braces and brackets show.
  const std::vector<Case> cases = {
      {"a value", "{a:1}", JsonParseProblem::None},
      {"no literal", "{a:", JsonParseProblem::NoValue},
      {"empty", "", JsonParseProblem::NoValue},
      {"null", "null", JsonParseProblem::NoValue},
      {"at the text limit", longest, JsonParseProblem::None},
      {"one byte past it", longest + " ", JsonParseProblem::TooLong},
      {"past it and not a literal", std::string(json::kMaxTextBytes + 1, '{'),
       JsonParseProblem::TooLong},
      {"at the nesting limit", std::string(kMax, '[') + std::string(kMax, ']'),
       JsonParseProblem::None},
      {"one level deeper", std::string(kMax + 1, '[') + std::string(kMax + 1, ']'),
       JsonParseProblem::TooDeep},
      {"deeper and never closed", std::string(kMax + 1, '['), JsonParseProblem::TooDeep},
  };
  JsonDocument document;
  // A document that has not parsed anything reports no problem.
  EXPECT_EQ(document.LastParseProblem(), JsonParseProblem::None) << "no Parse yet";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Parse returns true exactly when the problem is None. Each call replaces the previous answer,
    // so "at the text limit" gives None right after a NoValue.
    EXPECT_EQ(document.Parse(c.text), c.problem == JsonParseProblem::None);
    EXPECT_EQ(document.LastParseProblem(), c.problem);
  }
  // A moved document takes the answer with it.
  ASSERT_FALSE(document.Parse(std::string(kMax + 1, '[')));
  const JsonDocument moved = std::move(document);
  EXPECT_EQ(moved.LastParseProblem(), JsonParseProblem::TooDeep);
}

TEST(JsonDocument, ANewDocumentIsAnEmptyObject) {
  // A default-constructed document is an empty object, not null: Count is 0 and KindOf is
  // KindObject, unlike after a failed parse.
  JsonDocument document;
  EXPECT_EQ(document.ToJson(), "{}");
  EXPECT_EQ(document.Count(), 0);
  EXPECT_EQ(document.KindOf(), JsonKind::KindObject);
  document.SetProperty("a", "1");
  // Init returns the document to that empty object and drops the members set since.
  document.Init();
  EXPECT_EQ(document.ToJson(), "{}");
}

TEST(JsonDocument, CloneSharesTheValueUntilParse) {
  JsonDocument document = Parsed("{a:1}");
  // Clone shares one value with the original, so a change made through either document is seen by
  // both, as the next two checks show.
  JsonDocument clone = document.Clone();
  document.SetProperty("b", "two");
  EXPECT_EQ(clone.ToJson(), R"({"a":1,"b":"two"})");
  clone.Reset(JsonKind::KindArray);
  // Reset on the clone replaced the shared root, and the original sees the change.
  EXPECT_EQ(document.ToJson(), "[]");
  // Parse gives the document a value of its own; the clone keeps the old one.
  ASSERT_TRUE(document.Parse("[5]"));
  EXPECT_EQ(clone.ToJson(), "[]");
  {
    // The shared value stays alive while any document still refers to it. Clone is replaced by a
    // new document, yet last still writes the array.
    JsonDocument last = clone.Clone();
    clone = JsonDocument();
    EXPECT_EQ(last.ToJson(), "[]");
  }
}

TEST(JsonDocument, AMovedFromDocumentIsAnEmptyObject) {
  JsonDocument source = Parsed("[1,2]");
  // Moving transfers the value and leaves the source as an empty object, not null and not empty
  // text.
  JsonDocument target = std::move(source);
  EXPECT_EQ(target.ToJson(), "[1,2]");
  EXPECT_EQ(source.ToJson(), "{}");  // NOLINT(bugprone-use-after-move): defined on purpose
  // Moving from that empty source again gives the target an empty object, and the source stays
  // usable.
  target = std::move(source);
  EXPECT_EQ(target.ToJson(), "{}");
  EXPECT_EQ(source.Count(), 0);  // NOLINT(bugprone-use-after-move)
}

TEST(JsonDocument, SetPropertyStoresTheStringAsItIs) {
  JsonDocument document;
  // Quotes, backslashes and line breaks used to break or change the assignment; now the value is
  // stored unchanged and nothing in it is evaluated.
  const std::vector<const char*> values = {"it's", R"(a\nb)", "line\nbreak", "');x=('", ""};
  for (const char* value : values) {
    SCOPED_TRACE(value);
    // The value is stored as a string without being parsed. Quotes, backslashes, line breaks and
    // code fragments come back byte for byte, and the empty string stays a string.
    document.SetProperty("k", value);
    EXPECT_EQ(document.GetText("k"), value);
    EXPECT_EQ(document.KindOf("k"), JsonKind::KindString);
  }
  // None of the next four calls creates anything. A missing parent, the empty path, a leading
  // bracket and a member under a string all leave the document as it was, so only "k" is written,
  // with its last value "".
  document.SetProperty("n.x", "v");  // the parent is absent
  document.SetProperty("", "v");
  document.SetProperty("[0]", "v");
  document.SetProperty("k.x", "v");  // a string has no members to set
  EXPECT_EQ(document.ToJson(), R"({"k":""})");
  // Names and values in code page 936 are handled like any other bytes.
  document.SetProperty(Cp936("名"), Cp936("值"));
  EXPECT_EQ(document.GetText(Cp936("名")), Cp936("值"));
}

TEST(JsonDocument, SetPropertyExpressionAndJson) {
  JsonDocument document;
  // With the third argument true, the value is parsed as a literal. "[1,{b:2}]" becomes an array
  // and an empty text an empty object, while "alert(1)" is refused and "bad" is never created.
  document.SetProperty("a", "[1,{b:2}]", true);
  document.SetProperty("e", "", true);  // empty: an empty object
  document.SetProperty("bad", "alert(1)", true);
  // A parsed value can be set deep inside another: "0x10" becomes the number 16 in the object at
  // a[1].
  document.SetProperty("a[1].c", "0x10", true);
  EXPECT_EQ(document.ToJson(), R"({"a":[1,{"b":2,"c":16}],"e":{}})");
  document.SetPropertyJson("j", R"({"x":[true]})");
  // Setting index 2 of a one-element array leaves index 1 as a hole, which is written as null.
  document.SetPropertyJson("j.x[2]", "null");
  EXPECT_EQ(document.GetText("j", true), R"({"x":[true,null,null]})");
  EXPECT_EQ(document.Count("j.x"), 2);  // the hole is not counted
  // Broken JSON text leaves the member as it was.
  document.SetPropertyJson("j", "{");
  EXPECT_EQ(document.GetText("j", true), R"({"x":[true,null,null]})");
  // Empty JSON text makes the member undefined: it is counted, but not written.
  document.SetPropertyJson("u", "");
  // Count includes "u", whose value is undefined, so a, e, j and u make 4.
  EXPECT_EQ(document.Count(), 4);
  EXPECT_EQ(document.KindOf("u"), JsonKind::KindAbsent);
  EXPECT_FALSE(document.Has("u"));
  EXPECT_EQ(document.ToJson(), R"({"a":[1,{"b":2,"c":16}],"e":{},"j":{"x":[true,null,null]}})");
}

TEST(JsonDocument, SetPropertyNumberGoesThroughThirteenDigits) {
  JsonDocument document;
  // 0.1 + 0.2 is not exactly 0.3, but at 13 significant digits it reads 0.3, and that is what gets
  // stored.
  document.SetPropertyNumber("a", 0.1 + 0.2);
  document.SetPropertyNumber("b", 2000);
  // 1e15 + 1 has 16 digits; at 13 it rounds to 1000000000000000.
  document.SetPropertyNumber("c", 1e15 + 1);
  // NaN and both infinities store nothing, so d, e and f are missing from the output.
  document.SetPropertyNumber("d", std::numeric_limits<double>::quiet_NaN());
  document.SetPropertyNumber("e", std::numeric_limits<double>::infinity());
  document.SetPropertyNumber("f", -std::numeric_limits<double>::infinity());
  document.SetPropertyNumber("g", -1.5e-7);
  EXPECT_EQ(document.ToJson(), R"({"a":0.3,"b":2000,"c":1000000000000000,"g":-1.5e-7})");
}

TEST(JsonDocument, GetNumber) {
  const JsonDocument document =
      Parsed("{n:2.5,s:'42',t:' -1.5e2 ',u:'12abc',v:'',w:true,x:false,y:null,o:{},a:[3]}");
  // Strings are read as numbers after white space is trimmed, so " -1.5e2 " gives -150. A string
  // with trailing letters, or an empty one, gives 0. true gives -1 and false gives 0. Objects and
  // arrays give 0, even the one-element array "a", and so do null, absent and unevaluable paths.
  const std::vector<std::pair<const char*, double>> cases = {
      {"", 0},   {"[0]", 0},  {"none.x", 0}, {"none", 0}, {"n", 2.5},
      {"s", 42}, {"t", -150}, {"u", 0},      {"v", 0},    {"w", -1},
      {"x", 0},  {"y", 0},    {"o", 0},      {"a", 0},    {"a[0]", 3},
  };
  for (const auto& [path, expected] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(document.GetNumber(path), expected);
  }
}

TEST(JsonDocument, GetPropertyJson) {
  const JsonDocument document = Parsed(kDocument);
  // The empty path gives "" rather than the whole root, as absent paths do.
  EXPECT_EQ(document.GetPropertyJson(""), "");
  EXPECT_EQ(document.GetPropertyJson("none"), "");
  EXPECT_EQ(document.GetPropertyJson("none.x"), "");
  EXPECT_EQ(document.GetPropertyJson("o"), R"({"a":1,"b":2})");
  // A single element is written as its own JSON value.
  EXPECT_EQ(document.GetPropertyJson("list[2]"), "30");
}

TEST(JsonDocument, GetObjectCopiesThroughJson) {
  JsonDocument document = Parsed("{o:{a:[1,,NaN],u:undefined,s:'x'}}");
  // GetObject copies by writing and reparsing JSON. Holes and NaN become null, the undefined
  // member u is dropped, and the copy has two members.
  JsonDocument copy = document.GetObject("o");
  EXPECT_EQ(copy.ToJson(), R"({"a":[1,null,null],"s":"x"})");
  EXPECT_EQ(copy.Count(), 2);
  // Unlike Clone, the copy is separate: changing it leaves the original "x" untouched.
  copy.SetProperty("s", "changed");
  EXPECT_EQ(document.GetText("o.s"), "x");
  // An absent path gives a document with no value, which writes "" and counts -2. The empty path
  // gives the same result rather than the root.
  EXPECT_EQ(document.GetObject("none").ToJson(), "");
  EXPECT_EQ(document.GetObject("none").Count(), -2);
  EXPECT_EQ(document.GetObject("").ToJson(), "");
  // A copied string is a string document: it writes as "x" and has no element 0.
  EXPECT_EQ(document.GetObject("o.s").GetText("[0]"), "");
  EXPECT_EQ(document.GetObject("o.s").ToJson(), R"("x")");
}

TEST(JsonDocument, Append) {
  JsonDocument document;
  // A new document's empty object is replaced by an array on the first Append to the root. Without
  // the third argument, the value is pushed as a string.
  document.Append("a");  // the root becomes an array
  document.Append("[1,2]", "", true);
  // At the root, neither an empty literal nor a refused literal such as "x(" pushes anything.
  document.Append("", "", true);  // pushes nothing
  document.Append("x(", "", true);
  EXPECT_EQ(document.ToJson(), R"(["a",[1,2]])");

  document = Parsed("{list:[1],s:'x',o:{}}");
  document.Append("2", "list", true);
  document.Append("it's", "list");
  // A member that is not an array, here the string s, is replaced in its own position by an array
  // holding the value.
  document.Append("3", "s", true);      // a string member is replaced by an array
  // At a missing member, an empty literal still creates the member as an empty array, unlike at
  // the root.
  document.Append("", "fresh", true);   // a new member, an empty array
  document.Append("v", "none.deeper");  // the parent is absent
  document.Append("v", "s[0].x");       // cannot be evaluated
  document.Append("v", "[0]");
  document.Append("1", "o.list[0]", true);
  // The absent parents, the unevaluable path and the leading bracket add nothing, and new members
  // come after the existing ones.
  EXPECT_EQ(document.ToJson(), R"({"list":[1,2,"it's"],"s":[3],"o":{},"fresh":[]})");
}

TEST(JsonDocument, ElementsOfTheRootOrOfAPath) {
  const JsonDocument document = Parsed("[{n:'a',v:0.5},'s',3,null,[1,2]]");
  EXPECT_EQ(document.GetElementText(1), "s");
  EXPECT_EQ(document.GetElementText(1, "", true), R"("s")");
  EXPECT_EQ(document.GetElementText(2), "3");
  // Element 3 is null: as plain text it is "", as JSON it is "null". An index out of range gives
  // "" either way.
  EXPECT_EQ(document.GetElementText(3), "");
  EXPECT_EQ(document.GetElementText(3, "", true), "null");
  EXPECT_EQ(document.GetElementText(9), "");
  EXPECT_EQ(document.GetElementText(-1), "");
  // An array element is written plain as its own elements joined with commas.
  EXPECT_EQ(document.GetElementText(4), "1,2");
  EXPECT_EQ(document.GetElementText(0, "", true), R"({"n":"a","v":0.5})");
  EXPECT_EQ(document.GetElementObject(0).GetText("n"), "a");
  EXPECT_EQ(document.GetElementObject(9).ToJson(), "");

  const JsonDocument object = Parsed("{list:[10,20],o:{'1':'one'}}");
  // With a path, the index is applied to the value found there. On an array it picks an element;
  // on an object it picks the member named by the index, so 1 reads member "1".
  EXPECT_EQ(object.GetElementText(1, "list"), "20");
  EXPECT_EQ(object.GetElementText(1, "o"), "one");
  EXPECT_EQ(object.GetElementText(0, "none"), "");
  // Absent paths and leading-bracket paths give "".
  EXPECT_EQ(object.GetElementText(0, "[0]"), "");
  EXPECT_EQ(object.GetElementObject(0, "list").ToJson(), "10");
}

TEST(JsonDocument, SetElement) {
  JsonDocument document = Parsed("[1,2]");
  document.SetElement(0, "x");
  // Index 3 on a two-element array leaves index 2 as a hole, written as null. Count then gives 3,
  // not 4, because the hole is not counted.
  document.SetElement(3, "{a:1}", true);
  // An empty literal, a refused literal, a negative index and kMaxArrayIndex each leave the array
  // unchanged.
  document.SetElement(1, "", true);  // no value: no change
  document.SetElement(1, "y(", true);
  document.SetElement(-1, "z");  // not an element
  document.SetElement(static_cast<int>(json::kMaxArrayIndex), "far");
  EXPECT_EQ(document.ToJson(), R"(["x",2,null,{"a":1}])");
  EXPECT_EQ(document.Count(), 3);

  document = Parsed("{}");
  // On an object the index names a member, here "7"; on a string root nothing changes.
  document.SetElement(7, "seven");
  EXPECT_EQ(document.ToJson(), R"({"7":"seven"})");
  document = Parsed("'s'");
  document.SetElement(0, "x");
  EXPECT_EQ(document.ToJson(), R"("s")");
}

TEST(JsonDocument, RemoveElement) {
  const std::vector<std::pair<int, const char*>> cases = {
      {0, "[2,3]"}, {2, "[1,2]"}, {3, "[1,2,3]"}, {-1, "[1,2]"}, {-3, "[2,3]"}, {-9, "[2,3]"},
  };
  for (const auto& [index, expected] : cases) {
    SCOPED_TRACE(index);
    JsonDocument document = Parsed("[1,2,3]");
    document.RemoveElement(index);
    EXPECT_EQ(document.ToJson(), expected);
  }
  JsonDocument object = Parsed("{'0':1}");
  // On an object, RemoveElement changes nothing, even when a member is named "0".
  object.RemoveElement(0);
  EXPECT_EQ(object.ToJson(), R"({"0":1})");
}

TEST(JsonDocument, RemoveAtPath) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"list", R"({"list":[10,20,30],"a":[{"b":[1,2,3]}],"o":{"x":1}})"},
      {"list[1]", R"({"list":[10,30],"a":[{"b":[1,2,3]}],"o":{"x":1}})"},
      {"list[]", R"({"list":[20,30],"a":[{"b":[1,2,3]}],"o":{"x":1}})"},
      {"list[x]", R"({"list":[20,30],"a":[{"b":[1,2,3]}],"o":{"x":1}})"},
      {"list[-1]", R"({"list":[10,20],"a":[{"b":[1,2,3]}],"o":{"x":1}})"},
      {"list[7]", R"({"list":[10,20,30],"a":[{"b":[1,2,3]}],"o":{"x":1}})"},
      {"a[0].b[2]", R"({"list":[10,20,30],"a":[],"o":{"x":1}})"},
      {"[1]", R"({"list":[10,20,30],"a":[{"b":[1,2,3]}],"o":{"x":1}})"},
      {"o[0]", R"({"list":[10,20,30],"a":[{"b":[1,2,3]}],"o":{"x":1}})"},
      {"none[0]", R"({"list":[10,20,30],"a":[{"b":[1,2,3]}],"o":{"x":1}})"},
  };
  for (const auto& [path, expected] : cases) {
    SCOPED_TRACE(path);
    JsonDocument document = Parsed(R"({"list":[10,20,30],"a":[{"b":[1,2,3]}],"o":{"x":1}})");
    document.RemoveAtPath(path);
    EXPECT_EQ(document.ToJson(), expected);
    // Removing from an absent path creates nothing.
    EXPECT_EQ(document.Count(), 3);
  }
}

TEST(JsonDocument, RemoveAtPathChangesOnlyTheArray) {
  // Holes and undefined elements stay what they are; nothing goes through JSON text.
  JsonDocument document = Parsed("{list:[1,,3,undefined],n:NaN}");
  document.RemoveAtPath("list[0]");
  // The hole left at the front and the undefined element both write as null.
  EXPECT_EQ(document.GetText("list", true), "[null,3,null]");
  // Count gives 2 because the hole is not counted but the undefined element is.
  EXPECT_EQ(document.Count("list"), 2);
  EXPECT_EQ(document.KindOf("list[0]"), JsonKind::KindAbsent);
  // n still reads "nan"; a trip through JSON would have written it as null.
  EXPECT_EQ(document.GetText("n"), "nan");
}

TEST(JsonDocument, ResetSetRootAndClear) {
  JsonDocument document = Parsed("[1]");
  // Absent and Object reset to an empty object, and Array to an empty array. The scalar kinds and
  // KindOther leave the value as it was.
  const std::vector<std::pair<JsonKind, const char*>> resets = {
      {JsonKind::KindAbsent, "{}"},   {JsonKind::KindObject, "{}"},  {JsonKind::KindArray, "[]"},
      {JsonKind::KindString, "[1]"},  {JsonKind::KindNumber, "[1]"}, {JsonKind::KindOther, "[1]"},
      {JsonKind::KindBoolean, "[1]"},
  };
  for (const auto& [kind, expected] : resets) {
    SCOPED_TRACE(static_cast<int>(kind));
    document = Parsed("[1]");
    document.Reset(kind);
    EXPECT_EQ(document.ToJson(), expected);
  }
  document.SetRoot("it's");
  EXPECT_EQ(document.ToJson(), R"("it's")");
  EXPECT_EQ(document.KindOf(), JsonKind::KindString);
  // With true the value is parsed; an empty or refused literal leaves the root unchanged.
  document.SetRoot("{a:[1]}", true);
  EXPECT_EQ(document.ToJson(), R"({"a":[1]})");
  document.SetRoot("", true);
  document.SetRoot("a+b", true);
  EXPECT_EQ(document.ToJson(), R"({"a":[1]})");
  // Unlike Parse, SetRoot accepts the null literal and stores it.
  document.SetRoot("null", true);
  EXPECT_EQ(document.ToJson(), "null");
  // Clear returns the document to an empty object, not null.
  document.Clear();
  EXPECT_EQ(document.ToJson(), "{}");
}

TEST(JsonDocument, KeyNames) {
  const JsonDocument document = Parsed(
      "{b:1,a:2,e:{},toJSONString:3,parseJSON:4,xtoJSONString:5,y:6,'c,d':7,'':8,"
      "list:[1,,3],s:'x',n:null}");
  // KeyNames replaces the vector's contents and returns how many names it holds, so "old" is gone
  // even when no names are found. An array gives the indexes of its present elements, skipping the
  // hole. An object lists its names in the order written, including toJSONString, parseJSON and
  // the empty name. Strings, null, empty objects and absent or unevaluable paths give no names.
  const std::vector<std::pair<const char*, std::vector<Text>>> cases = {
      {"none.x", {}},
      {"[0]", {}},
      {"e", {}},
      {"s", {}},
      {"n", {}},
      {"none", {}},
      {"list", {"0", "2"}},
      {"",
       {"b", "a", "e", "toJSONString", "parseJSON", "xtoJSONString", "y", "c,d", "", "list", "s",
        "n"}},
  };
  for (const auto& [path, expected] : cases) {
    SCOPED_TRACE(path);
    std::vector<Text> names = {"old"};
    EXPECT_EQ(document.KeyNames(names, path), static_cast<int>(expected.size()));
    EXPECT_EQ(names, expected);
  }
  const JsonDocument plain = Parsed(R"({"b":1,"a":2})");
  // With no path, the root's own names are listed.
  std::vector<Text> names;
  EXPECT_EQ(plain.KeyNames(names), 2);
  EXPECT_EQ(names, (std::vector<Text>{"b", "a"}));
}

TEST(JsonDocument, KindOfEveryKind) {
  const JsonDocument document = Parsed("{n:null,b:false,x:1,o:{},a:[],s:'',u:undefined}");
  const std::vector<std::pair<const char*, JsonKind>> cases = {
      {"none.x", JsonKind::KindOther}, {"[0]", JsonKind::KindOther}, {"n", JsonKind::KindAbsent},
      {"none", JsonKind::KindAbsent},  {"u", JsonKind::KindAbsent},  {"b", JsonKind::KindBoolean},
      {"x", JsonKind::KindNumber},     {"o", JsonKind::KindObject},  {"a", JsonKind::KindArray},
      {"s", JsonKind::KindString},     {"", JsonKind::KindObject},
  };
  for (const auto& [path, kind] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(document.KindOf(path), kind);
  }
  // Two of the kinds' integer values are checked here, so renumbering the enum fails this test.
  EXPECT_EQ(static_cast<int>(JsonKind::KindOther), -1);
  EXPECT_EQ(static_cast<int>(JsonKind::KindString), 6);
}

std::string Nested(int depth) {
  // depth opening brackets followed by as many closing ones; depth 0 gives the empty string.
  return std::string(static_cast<std::size_t>(depth), '[') +
         std::string(static_cast<std::size_t>(depth), ']');
}

TEST(JsonDocument, ChangesStayWithinTheNestingLimit) {
  constexpr int kMax = json::kMaxNestingDepth;
  JsonDocument document;
  // Depth counts from the root, and the root object is level 1. So "a" can hold kMax - 1 levels,
  // while "b" with kMax would make kMax + 1 and is refused.
  document.SetPropertyJson("a", Nested(kMax - 1));  // the root object is the first level
  EXPECT_EQ(document.Count("a"), 1);
  document.SetPropertyJson("b", Nested(kMax));
  EXPECT_FALSE(document.Has("b"));
  // Root, a and the new object at a[0] are three levels. Nested(kMax - 2) under x adds kMax - 2,
  // making kMax + 1, so a[0] stays an array. With kMax - 3 the total is kMax, and the object is
  // set.
  document.SetPropertyJson("a[0]", "{x:" + Nested(kMax - 2) + "}");
  EXPECT_EQ(document.KindOf("a[0]"), JsonKind::KindArray);
  document.SetPropertyJson("a[0]", "{x:" + Nested(kMax - 3) + "}");
  EXPECT_EQ(document.GetText("a[0].x", true), Nested(kMax - 3));

  // The new array p is level 2, so a pushed value may have kMax - 2 levels. kMax - 1 is refused,
  // and p is not created.
  document.Append(Nested(kMax - 1), "p", true);
  EXPECT_FALSE(document.Has("p"));
  document.Append(Nested(kMax - 2), "p", true);
  EXPECT_EQ(document.Count("p"), 1);

  JsonDocument root;
  // A root array is level 1, so a pushed element may nest kMax - 1 deep, whether added by Append
  // or by SetElement.
  root.Append(Nested(kMax), "", true);
  EXPECT_EQ(root.Count(), 0);
  root.Append(Nested(kMax - 1), "", true);
  EXPECT_EQ(root.Count(), 1);
  root.SetElement(1, Nested(kMax), true);
  EXPECT_EQ(root.Count(), 1);
  root.SetElement(1, Nested(kMax - 1), true);
  EXPECT_EQ(root.Count(), 2);
}

}  // namespace
}  // namespace quillane
