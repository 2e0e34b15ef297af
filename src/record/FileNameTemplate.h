#pragma once

// The names of a recording's files, from a template the user gives: {room}, {quality}, {date}
// (YYYYMMDD) and {time} (HHMMSS), both local time at the file's start, and {part} (001, 002,
// ...). Names are UTF-8; a field's value never adds a folder or leaves one.

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillane {

struct NameFields {
  std::string room;     // UTF-8
  std::string quality;  // UTF-8
  std::tm start{};      // local time at the file's start
  int part = 1;
  // A run that finds its name taken by an earlier one: " (2)", " (3)", ... for all its parts.
  int copy = 1;
};

// The template with its fields filled in. A field's value has the characters that a file name
// cannot hold on any system the program runs on (/ \ : * ? " < > | and control characters)
// replaced by "_", and the dots it begins with too (no value makes a hidden file or a way up).
// A copy after the first adds " (N)" before the extension of the last name; with `segmented` and
// no {part} in the template, "-001", "-002", ... follow it there. Unknown fields stay as they
// are.
std::string ExpandNameTemplate(std::string_view nameTemplate, const NameFields& fields,
                               bool segmented);

// `path` itself when nothing is there yet, else the first of "NAME (2).EXT", "NAME (3).EXT", ...
// that is free; a name counts as taken when the file or its .part exists.
std::filesystem::path FreeName(const std::filesystem::path& path);

}  // namespace quillane
