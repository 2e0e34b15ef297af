// The console streams carry UTF-8 text to a pipe byte for byte: a character written in pieces
// arrives whole, and a line feed stays a line feed.

#include <gtest/gtest.h>

#include "ProbeRun.h"

namespace quillane::platform {
namespace {

TEST(Console, UnicodeTextReachesAPipeAsItsUtf8Bytes) {
  const test::ProbeOutput output = test::RunProbe({"print"});
  EXPECT_EQ(output.exitStatus, 0);
  EXPECT_EQ(output.out, "录像\t第一行\n第二行 ok\nstderr terminal: no\n")
      << "stderr is the null device, which is no terminal";
}

}  // namespace
}  // namespace quillane::platform
