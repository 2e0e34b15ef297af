// The engine's own way of splitting an address, which is not a standards URL parser's.

#include <gtest/gtest.h>

#include "http/Url.h"

namespace quillane {
namespace {

// One row per address: the expected results of the five calls made on it in the loop below.
struct AddressCase {
  const char* url;
  const char* host;
  const char* hostWithPort;
  int port;
  const char* path;
  bool secure;
};

TEST(Url, SplitsAddressesTheEngineWay) {
  const AddressCase cases[] = {
      // Odd forms first: they are where a URL parser would differ.
      {"https://hosta?x=1", "hosta?x=1", "hosta?x=1", 443, "/", true},
      {"https://hosta:/p", "hosta", "hosta:", 0, "/p", true},
      {"https://hosta:8x1/p", "hosta", "hosta:8x1", 8, "/p", true},
      {"https://user@hosta/p", "user@hosta", "user@hosta", 443, "/p", true},
      {"https://hosta/p#frag", "hosta", "hosta", 443, "/p#frag", true},
      {"https://hosta/a b", "hosta", "hosta", 443, "/a b", true},
      {"ftp://hosta/x", "ftp", "ftp:", 0, "//hosta/x", false},
      {"", "", "", 80, "/", false},
      // The documented examples.
      {"HTTPS://HostA:81/A/b?x=1", "hosta", "hosta:81", 81, "/A/b?x=1", true},
      {"hosta/a", "hosta", "hosta", 80, "/a", false},
      {"https://hosta", "hosta", "hosta", 443, "/", true},
      {"http://hosta:8080/", "hosta", "hosta:8080", 8080, "/", false},
      {"https://127.0.0.1:4443/ 123 ", "127.0.0.1", "127.0.0.1:4443", 4443, "/ 123 ", true},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlHost(c.url), c.host);
    EXPECT_EQ(UrlHost(c.url, true), c.hostWithPort);
    EXPECT_EQ(UrlPort(c.url), c.port);
    EXPECT_EQ(UrlPath(c.url), c.path);
    EXPECT_EQ(IsSecureAddress(c.url), c.secure);
  }
}

TEST(Url, PortReadsSignAndFullWidthDigits) {
  EXPECT_EQ(UrlPort("https://h:-5/"), -5);
  EXPECT_EQ(UrlPort("https://h:\xA3\xB8\xA3\xB1/"), 81);  // full-width 8 1 in code page 936
  // A port past the int range is clamped to INT_MAX rather than wrapping.
  EXPECT_EQ(UrlPort("http://h:99999999999/"), 2147483647);
}

TEST(Url, MethodIndexesOutsideTheTableAreGet) {
  // The table holds indexes 0 to 7; -1 and 9 fall outside it and give GET, as index 0 does.
  const std::pair<int, const char*> cases[] = {
      {-1, "GET"}, {9, "GET"},     {0, "GET"},    {1, "POST"},  {2, "HEAD"},
      {3, "PUT"},  {4, "OPTIONS"}, {5, "DELETE"}, {6, "TRACE"}, {7, "CONNECT"},
  };
  for (const auto& [index, verb] : cases) {
    SCOPED_TRACE(index);
    EXPECT_EQ(RequestMethod(index), verb);
  }
}

}  // namespace
}  // namespace quillane
