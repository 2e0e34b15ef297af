#pragma once

// Opening a file by its UTF-8 name: on Windows through the wide call, so that a Chinese name is
// the name the user gave.

#include <cstdio>
#include <memory>
#include <string_view>

namespace quillane::platform {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// fopen's modes ("rb", "wb", ...); null, with errno set, when it cannot be opened.
File OpenFile(std::string_view utf8Path, const char* mode);

// A file made for writing ("wb") only if no file of its name exists, checked and made as one step
// of the file system; null with errno EEXIST when one does.
File CreateNewFile(std::string_view utf8Path);

}  // namespace quillane::platform
