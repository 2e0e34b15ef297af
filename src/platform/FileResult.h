#pragma once

// What a file operation of the system says when it fails: a kind the program decides by (a name
// that is taken, a file that is missing, a file another program holds) and the system's words.

#include <optional>
#include <string>

namespace quillane::platform {

enum class FileProblem {
  NameTaken,  // a file of that name exists (making a new one, renaming without replacing)
  Missing,    // no such file or folder
  InUse,      // another program holds the file so that it cannot be renamed or replaced (Windows)
  Other,
};

struct FileFailure {
  FileProblem problem = FileProblem::Other;
  std::string reason;  // the system's words, for a person
};

// nullopt when it worked.
using FileResult = std::optional<FileFailure>;

}  // namespace quillane::platform
