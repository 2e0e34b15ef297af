#pragma once

// The files a test writes and reads: a folder of its own, and a file's bytes.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace quillane::support {

// A folder of the running test's own under the test temporary folder: named after the prefix,
// the process and the test, so that tests run at once (ctest -j) never share one. Not made here.
inline std::filesystem::path TestFolder(std::string_view prefix) {
  return std::filesystem::path(testing::TempDir()) /
         (std::string(prefix) + std::to_string(getpid()) + "_" +
          testing::UnitTest::GetInstance()->current_test_info()->name());
}

// The whole file's bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace quillane::support
