#pragma once

// Tests of the console program's recordings from the local site: a folder of the test's own, the
// program run in this process with the site's options, and rooms that stream the demo clip as
// fast as the connection takes it.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/RunCli.h"
#include "support/LocalSite.h"
#include "support/TestFiles.h"

namespace quillane {

class FastRoomTest : public support::LocalSiteTest {
 protected:
  void SetUp() override {
    LocalSiteTest::SetUp();
    dir_ = support::TestFolder("fast_room_");
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    site().ResetRoomScripts();
    std::filesystem::remove_all(dir_);
    LocalSiteTest::TearDown();
  }

  // Runs the program with `args`; its exit status, its stdout and stderr in out_ and err_.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--site", site().Origin(), "--ca-file", site().CaFile()});
    std::ostringstream out, err;
    const int status = RunCli(args, out, err);
    out_ = out.str();
    err_ = err.str();
    return status;
  }

  // The room streams 35 s of the clip's time as fast as it can, then ends.
  void ServeFastRoom(const std::string& room) {
    demo::RoomScript script;
    script.unpaced = true;
    script.endAfter = std::chrono::seconds(35);
    site().ScriptRoom(room, script);
  }

  std::filesystem::path dir_;
  std::string out_;
  std::string err_;
};

}  // namespace quillane
