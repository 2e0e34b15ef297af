#pragma once

// A folder of the running test's own under the test temporary folder: named after the prefix,
// the process and the test, so that tests run at once (ctest -j) never share one. Not made here.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace quillane::support {

inline std::filesystem::path TestFolder(std::string_view prefix) {
  return std::filesystem::path(testing::TempDir()) /
         (std::string(prefix) + std::to_string(getpid()) + "_" +
          testing::UnitTest::GetInstance()->current_test_info()->name());
}

}  // namespace quillane::support
