// Quoting arguments for a Windows command line. The probe tests (ProcessRunTest) check on
// Windows that the C runtime reads them back whole; these pin the text.

#include <gtest/gtest.h>

#include "platform/WindowsCommandLine.h"

namespace quillane::platform {
namespace {

TEST(WindowsCommandLine, QuotesAnArgumentOnlyWhereTheRuntimeWouldSplitOrStripIt) {
  const std::pair<std::string, std::string> cases[] = {
      {"mpv", "mpv"},
      {"https://a.example/live/x.flv?a=1&b=2", "https://a.example/live/x.flv?a=1&b=2"},
      {"C:\\Program\\mpv.exe", "C:\\Program\\mpv.exe"},  // backslashes alone are literal
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"a\tb", "\"a\tb\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"\"", "\"\\\"\""},
      {"C:\\my dir\\", "\"C:\\my dir\\\\\""},  // doubled before the closing quote
      {"a\\\"b", "\"a\\\\\\\"b\""},            // a\"b: two for the backslash, one for the quote
      {"a\\\\ b", "\"a\\\\ b\""},              // not before a quote: as they are
      {"x\" --vo=null \"y", "\"x\\\" --vo=null \\\"y\""},
      {"中文 地址", "\"中文 地址\""},
  };
  for (const auto& [argument, quoted] : cases) {
    SCOPED_TRACE(argument);
    EXPECT_EQ(QuoteWindowsArgument(argument), quoted);
  }
  EXPECT_EQ(WindowsCommandLine({"C:\\p\\mpv.exe", "--fs", "a b"}), "C:\\p\\mpv.exe --fs \"a b\"");
}

}  // namespace
}  // namespace quillane::platform
