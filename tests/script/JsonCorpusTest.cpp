// The JSON parsing test suite, each file read as a downloaded page is: UTF-8 taken to code page
// 936 first. y_ files must parse, n_ files must not, except where the script language's literal
// forms make them acceptable (listed below with the reason); i_ files may go either way. No
// file may crash or hang, and whatever parses writes the same JSON after a second parse.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "script/JsonDocument.h"
#include "text/CodePage.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;

// Both tests read the corpus from here: the directory named by the QUILLANE_TESTDATA_DIR macro,
// joined with the suite's folder name.
fs::path CorpusDirectory() {
  return fs::path(QUILLANE_TESTDATA_DIR) / "json-test-suite";
}

// y_ files that give false on purpose.
const std::map<std::string, const char*>& RefusedValid() {
  // The map is a function-local static, built on the first call and returned by reference to both
  // tests. Keys must match file names exactly, because the main test looks each name up with
  // count(name). A misspelt key would silently change nothing, so ListedFilesExist checks every
  // key. The reason text is printed only by that check.
  static const std::map<std::string, const char*> files = {
      {"y_structure_lonely_null.json", "null is no value: Parse gives false"},
  };
  return files;
}

// n_ files the literal forms of the script language accept.
const std::map<std::string, const char*>& AcceptedInvalid() {
  // Each key here turns the expectation for that n_ file from a failed parse into a successful
  // one. The reason appears only in the failure message of ListedFilesExist.
  static const std::map<std::string, const char*> files = {
      {"n_array_comma_and_number.json", "array hole"},
      {"n_array_double_comma.json", "array hole"},
      {"n_array_double_extra_comma.json", "array hole after a trailing comma"},
      {"n_array_extra_comma.json", "trailing comma"},
      {"n_array_just_comma.json", "array hole"},
      {"n_array_missing_value.json", "array hole"},
      {"n_array_number_and_comma.json", "trailing comma"},
      {"n_array_number_and_several_commas.json", "array hole after a trailing comma"},
      {"n_multidigit_number_then_00.json", "a text ends at its first zero byte"},
      {"n_number_+1.json", "sign before a number"},
      {"n_number_-01.json", "legacy octal 01"},
      {"n_number_-2..json", "number ending in a point"},
      {"n_number_-NaN.json", "NaN with a sign"},
      {"n_number_.2e-3.json", "number starting with a point"},
      {"n_number_0.e1.json", "number with an empty fraction"},
      {"n_number_2.e+3.json", "number with an empty fraction"},
      {"n_number_2.e-3.json", "number with an empty fraction"},
      {"n_number_2.e3.json", "number with an empty fraction"},
      {"n_number_NaN.json", "NaN"},
      {"n_number_hex_1_digit.json", "hexadecimal number"},
      {"n_number_hex_2_digits.json", "hexadecimal number"},
      {"n_number_infinity.json", "Infinity"},
      {"n_number_minus_infinity.json", "Infinity with a sign"},
      {"n_number_minus_space_1.json", "sign, white space, number"},
      {"n_number_neg_int_starting_with_zero.json", "legacy octal 012"},
      {"n_number_neg_real_without_int_part.json", "number starting with a point"},
      {"n_number_real_without_fractional_part.json", "number ending in a point"},
      {"n_number_starting_with_dot.json", "number starting with a point"},
      {"n_number_with_leading_zero.json", "legacy octal 012"},
      {"n_object_key_with_single_quotes.json", "single-quoted member name"},
      {"n_object_lone_continuation_byte_in_key_and_trailing_comma.json",
       "trailing comma (the bad byte is read as ?)"},
      {"n_object_non_string_key.json", "numeric member name"},
      {"n_object_non_string_key_but_huge_number_instead.json", "numeric member name (Infinity)"},
      {"n_object_repeated_null_null.json", "unquoted member name null"},
      {"n_object_single_quote.json", "single-quoted strings"},
      {"n_object_trailing_comma.json", "trailing comma"},
      {"n_object_trailing_comment.json", "comment"},
      {"n_object_trailing_comment_slash_open.json", "line comment"},
      {"n_object_unquoted_key.json", "unquoted member name"},
      {"n_string_escape_x.json", "\\x escape"},
      {"n_string_escaped_ctrl_char_tab.json", "an escaped character stands for itself"},
      {"n_string_escaped_emoji.json", "an escaped character stands for itself"},
      {"n_string_invalid_backslash_esc.json", "an escaped character stands for itself"},
      {"n_string_invalid_utf8_after_escape.json", "an escaped character stands for itself"},
      {"n_string_single_quote.json", "single-quoted string"},
      {"n_string_unescaped_tab.json", "raw control characters stand in strings"},
      {"n_string_unicode_CapitalU.json", "\\U stands for U; a lone string"},
      {"n_structure_object_with_comment.json", "comment"},
      {"n_structure_whitespace_formfeed.json", "form feed is white space"},
  };
  return files;
}

// Binary mode hands every byte to the parser unchanged, including zero bytes and carriage returns.
// The listed case where a text ends at its first zero byte needs this.
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST(JsonCorpus, EveryFileParsesAsExpected) {
  const fs::path directory = CorpusDirectory();
  // ASSERT ends the test when the corpus is missing. Without it the loop would see no files, and
  // only the final count would fail.
  ASSERT_TRUE(fs::is_directory(directory)) << directory;
  std::map<char, int> files;  // by kind: y_, n_ and i_
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    // Other entries are skipped before they are counted, so only .json files enter the totals
    // checked at the end.
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(name);
    // The first letter of the name picks the kind. A .json file starting with any other letter
    // gets its own key and breaks the equality of the totals.
    ++files[name[0]];
    // A fresh document for each file, so nothing from the previous parse leaks into this one.
    JsonDocument document;
    const bool parsed = document.Parse(Utf8ToGbk(ReadFile(entry.path())));
    switch (name[0]) {
      case 'y':
        // A y_ file must parse unless RefusedValid lists it. For example,
        // y_structure_lonely_null.json is listed, so its expected result is false.
        EXPECT_EQ(parsed, RefusedValid().count(name) == 0);
        break;
      case 'n':
        EXPECT_EQ(parsed, AcceptedInvalid().count(name) != 0);
        break;
      // i_ files have no expected result, but they still go through the round trip below.
      default:
        break;
    }
    // The round trip also runs after a failed parse. A broken text leaves a null root, so written
    // is "null". Parsing "null" again returns false yet writes "null" once more, which is why the
    // second Parse's result is not checked.
    const Text written = document.ToJson();
    JsonDocument again;
    again.Parse(written);
    // Two writings are compared, not the file itself, because the writer normalises forms such as
    // hexadecimal numbers and trailing commas.
    EXPECT_EQ(again.ToJson(), written);
  }
  // The whole suite as copied into tests/data, not a part of it (or none).
  EXPECT_EQ(files, (std::map<char, int>{{'y', 95}, {'n', 188}, {'i', 35}}));
}

// A key that names no corpus file would never match in the main test, so the exception it claims
// would hide nothing. Such a key is caught here, with its reason in the message.
TEST(JsonCorpus, ListedFilesExist) {
  // Both lists have the same type, so a braced list of their addresses lets one loop walk them.
  for (const auto* list : {&RefusedValid(), &AcceptedInvalid()}) {
    for (const auto& [name, reason] : *list) {
      SCOPED_TRACE(name);
      EXPECT_TRUE(fs::exists(CorpusDirectory() / name)) << reason;
    }
  }
}

}  // namespace
}  // namespace quillane
