// The names of a recording's files: the template's fields filled in, the part number where
// segments need one, what a field may not bring into a name, and the next free name.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "record/FileNameTemplate.h"

namespace quillane {
namespace {

namespace fs = std::filesystem;

// tm_year counts from 1900 and tm_mon from 0. {date} comes out as eight digits, year then month
// then day, and {time} as six: hours, minutes and seconds.
NameFields Fields(std::string room, std::string quality, int part, int copy = 1) {
  NameFields fields;
  fields.room = std::move(room);
  fields.quality = std::move(quality);
  fields.start.tm_year = 2026 - 1900;
  fields.start.tm_mon = 11;  // December
  fields.start.tm_mday = 3;
  fields.start.tm_hour = 7;
  fields.start.tm_min = 5;
  fields.start.tm_sec = 9;
  fields.part = part;
  fields.copy = copy;
  return fields;
}

// When segmented, a part number of at least three digits fills {part}. Without {part}, it is
// appended before the extension. A copy number above 1 adds " (n)" before the extension when the
// template has {part}, and before the part number otherwise. In field values, path separators, : *
// ? " < > |, control characters and leading dots become "_", and an empty value becomes "_". The
// template's own characters and unknown fields are left as written.
TEST(FileNameTemplate, FillsTheFields) {
  const struct {
    const char* name;
    const char* nameTemplate;
    NameFields fields;
    bool segmented;
    const char* expected;
  } cases[] = {
      {"a plain name", "show.flv", Fields("100100", "hd", 1), false, "show.flv"},
      {"every field", "{room}-{quality}-{date}-{time}-{part}.flv", Fields("100100", "超清", 2),
       false, "100100-超清-20261203-070509-002.flv"},
      {"a folder of the room", "{room}/{room}-{date}-{time}.flv", Fields("lpl", "hd", 1), false,
       "lpl/lpl-20261203-070509.flv"},
      {"segments without {part}", "{room}.flv", Fields("100100", "hd", 12), true, "100100-012.flv"},
      {"segments with {part}", "{part}-{room}.flv", Fields("100100", "hd", 3), true,
       "003-100100.flv"},
      {"segments, no extension", "recordings/show", Fields("1", "hd", 1), true,
       "recordings/show-001"},
      {"segments, a dot in the folder only", "rec.d/show", Fields("1", "hd", 1), true,
       "rec.d/show-001"},
      {"segments, the extension after a field", "{room}.flv", Fields("a.b", "hd", 4), true,
       "a.b-004.flv"},
      {"parts past 999", "{part}.flv", Fields("1", "hd", 1234), true, "1234.flv"},
      {"unsafe characters in a field", "{room}-{quality}.flv",
       Fields("../etc/x", "a:b*c?\"d<e>f|g\\h", 1), false, "___etc_x-a_b_c__d_e_f_g_h.flv"},
      {"a field of dots alone", "{room}/{quality}.flv", Fields("..", ".", 1), false, "__/_.flv"},
      {"a value from the site never begins a hidden name", "{quality}.flv",
       Fields("1", "../../evil", 1), false, "___.._evil.flv"},
      {"dots inside a value stay", "{quality}.flv", Fields("1", "v1.5..x", 1), false,
       "v1.5..x.flv"},
      {"a run's copy number", "{room}.flv", Fields("show", "hd", 1, 2), false, "show (2).flv"},
      {"a run's copy number goes before the part number", "{room}.flv", Fields("show", "hd", 3, 2),
       true, "show (2)-003.flv"},
      {"a run's copy number with the template's own {part}", "show-{part}.flv",
       Fields("1", "hd", 3, 4), true, "show-003 (4).flv"},
      {"an empty field", "{room}-{quality}.flv", Fields("", "hd", 1), false, "_-hd.flv"},
      {"control characters", "{quality}.flv", Fields("1", std::string("a\tb\nc\x7f", 6), 1), false,
       "a_b_c_.flv"},
      {"unknown fields stay", "{room}-{nope}.flv", Fields("1", "hd", 1), false, "1-{nope}.flv"},
      {"the template's own characters stay", "a:b/{room}.flv", Fields("1", "hd", 1), false,
       "a:b/1.flv"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExpandNameTemplate(c.nameTemplate, c.fields, c.segmented), c.expected);
  }
}

// A folder named after the process id keeps concurrent test processes apart.
TEST(FileNameTemplate, TheNextFreeName) {
  const fs::path dir = fs::path(testing::TempDir()) / ("free_name_" + std::to_string(getpid()));
  fs::create_directories(dir);
  EXPECT_EQ(FreeName(dir / "show.flv"), dir / "show.flv");
  std::ofstream(dir / "show.flv") << "x";
  EXPECT_EQ(FreeName(dir / "show.flv"), dir / "show (2).flv");
  // Only the ".part" file of a recording under way exists for " (2)". It still makes that name
  // taken, so the next free one is " (3)".
  std::ofstream(dir / "show (2).flv.part") << "a recording under way";
  EXPECT_EQ(FreeName(dir / "show.flv"), dir / "show (3).flv");
  std::ofstream(dir / "plain") << "x";
  // Without an extension, the copy number goes at the end of the name.
  EXPECT_EQ(FreeName(dir / "plain"), dir / "plain (2)");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quillane
