// Starting a program and waiting for it: every argument arrives whole (on Windows through the
// command line that the probe's C runtime splits again), and the exit status comes back.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ProbeRun.h"
#include "TempFolder.h"
#include "platform/OwnedFile.h"
#include "platform/ProcessRun.h"

namespace quillane::platform {
namespace {

using test::ProbeProgram;

class ProcessRun : public test::TempFolderTest {};

// Splits the file into words, each ended by a zero byte: two zeros in a row give an empty word,
// bytes after the last zero are dropped, and a file that cannot be read gives no words.
std::vector<std::string> ReadZeroEnded(const std::string& utf8Path) {
  OwnedFile file;
  std::string bytes;
  std::vector<std::string> words;
  if (file.Open(utf8Path, OwnedFile::Mode::Read) || file.ReadAt(0, 1 << 20, bytes)) return words;
  std::string word;
  for (const char c : bytes) {
    if (c == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(c);
    }
  }
  return words;
}

TEST_F(ProcessRun, EveryArgumentArrivesWholeWhateverItHolds) {
  const std::vector<std::string> hostile = {
      "https://a.example/live/x.flv?a=1&b=2|c",
      "a b",
      "\"quoted\"",
      "x\" --vo=null \"y",
      "back\\slash\\",
      "two\\\\",
      "\\\"",
      "",
      "--fs",
      "中文 地址 录像",
      "tab\there",
      "$HOME `id` %PATH% ^& ;",
  };
  const std::string out = At("参数.bin");
  // RunAndWait takes the whole argv including its first word; "args" and the output path come
  // first, and the probe writes the remaining arguments to that file.
  std::vector<std::string> arguments = {ProbeProgram(), "args", out};
  arguments.insert(arguments.end(), hostile.begin(), hostile.end());
  // The expectations below show that each hostile argument must come back byte for byte, empty
  // ones included, and in order.
  const ProcessEnd end = RunAndWait(ProbeProgram(), arguments);
  ASSERT_TRUE(end.started) << end.how;
  EXPECT_EQ(end.exitStatus, 0) << end.how;
  EXPECT_EQ(ReadZeroEnded(out), hostile);
}

TEST_F(ProcessRun, TheExitStatusComesBack) {
  for (const int status : {0, 1, 6, 42}) {
    SCOPED_TRACE(status);
    const ProcessEnd end =
        RunAndWait(ProbeProgram(), {ProbeProgram(), "exit", std::to_string(status)});
    EXPECT_TRUE(end.started);
    EXPECT_EQ(end.exitStatus, status);
    // `how` tells in words how the program ended, here with its status.
    EXPECT_EQ(end.how, "exited with " + std::to_string(status));
  }
}

TEST_F(ProcessRun, WhatItWritesOnStderrIsKeptWhenAskedItsLastBytesWhenThereIsMuch) {
  struct Case {
    const char* name;
    std::string text;
    int times;
    ProgramErrors errors;
    std::string kept;
  };
  // Each line is 101 bytes, so `all` is 20200; the "more than is kept" case expects its last
  // kKeptErrors bytes, which needs kKeptErrors to be at most 20200 or the substr throws.
  const std::string line = std::string(100, 'x') + "\n";
  std::string all;
  for (int i = 0; i < 200; ++i)
    all += line;
  const Case cases[] = {
      {"kept", "upload failed: 401\n", 1, ProgramErrors::Keep, "upload failed: 401\n"},
      {"nothing written", "", 0, ProgramErrors::Keep, ""},
      {"more than is kept", line, 200, ProgramErrors::Keep, all.substr(all.size() - kKeptErrors)},
      {"not asked", "to the terminal\n", 1, ProgramErrors::Inherit, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The probe's arguments are the text, how many times to write it to stderr, and the status to
    // exit with, which is 3 in each case.
    const ProcessEnd end =
        RunAndWait(ProbeProgram(),
                   {ProbeProgram(), "complain", c.text, std::to_string(c.times), "3"}, c.errors);
    ASSERT_TRUE(end.started) << end.how;
    EXPECT_EQ(end.exitStatus, 3);
    EXPECT_EQ(end.errors.size(), c.kept.size());
    EXPECT_EQ(end.errors, c.kept);
  }
}

TEST_F(ProcessRun, AProgramThatDoesNotStartSaysWhy) {
  const std::string missing = At("no such player");
  // `how` names the program in quotes and then gives the reason it did not start.
  const ProcessEnd end = RunAndWait(missing, {missing, "https://a.example/x.flv"});
  EXPECT_FALSE(end.started);
  EXPECT_EQ(end.exitStatus, -1);
  EXPECT_NE(end.how.find("no such player\" did not start: "), std::string::npos) << end.how;
}

#ifdef _WIN32
TEST_F(ProcessRun, ABatchFileIsRefusedBecauseCmdWouldReadTheAddressAsCommands) {
  for (const char* name : {"player.bat", "PLAYER.CMD"}) {
    SCOPED_TRACE(name);
    const std::string batch = At(name);
    std::ofstream(PathFromUtf8(batch)) << "@echo off\r\n";
    // The & in the address is what cmd would treat as a command separator, so the file must not be
    // run at all.
    const ProcessEnd end = RunAndWait(batch, {batch, "https://a.example/x.flv?a&calc"});
    EXPECT_FALSE(end.started);
    EXPECT_NE(end.how.find("batch file"), std::string::npos) << end.how;
  }
}
#endif

}  // namespace
}  // namespace quillane::platform
