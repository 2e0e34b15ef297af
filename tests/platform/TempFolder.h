#pragma once

// A folder of one test's own under the test's temporary folder, removed after it.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/Utf8Path.h"

namespace quillane::platform::test {

class TempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::path(::testing::TempDir()) /
              (std::string("platform_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // The UTF-8 name of `relative` (UTF-8) in the folder.
  std::string At(const std::string& relative) const {
    return PathToUtf8(folder_ / PathFromUtf8(relative));
  }

  std::filesystem::path folder_;
};

}  // namespace quillane::platform::test
