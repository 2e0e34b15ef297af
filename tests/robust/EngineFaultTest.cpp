// Faults in the middle of an answer, for both request engines: a connection reset while the body
// is still coming and a header line far past what any client keeps. Each exchange ends as one
// that got no response; nothing of the part that arrived is handed out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "http/ComFetch.h"
#include "http/InetFetch.h"
#include "support/LocalSite.h"

namespace quillane {
namespace {

class EngineFault : public support::LocalSiteTest {
 protected:
  // The fault's path on the TLS site and on its plain twin.
  std::vector<std::string> Addresses(const std::string& path) { return {At(path), PlainAt(path)}; }
};

constexpr const char* kFaults[] = {
    "/engine/reset",                     // 1 KiB of 4 KiB announced, then a TCP reset
    "/engine/long-line?bytes=10485760",  // one header line of 10 MB
};

TEST_F(EngineFault, InetFetchGivesNoResponse) {
  for (const char* path : kFaults) {
    for (const std::string& url : Addresses(path)) {
      SCOPED_TRACE(url);
      InetRequest request;
      request.url = url;
      request.cookies = "a=1";
      const InetResult result = InetFetch(request, Settings());
      EXPECT_FALSE(result.completed);
      EXPECT_EQ(result.body, "");
      EXPECT_EQ(result.responseHeaders, "");
      EXPECT_EQ(result.responseCookies, "a=1");  // merged with nothing received
    }
  }
  EXPECT_EQ(site().Requests().size(), 4u) << "every request went out and was answered in part";
}

TEST_F(EngineFault, ComFetchGivesNoResponse) {
  for (const char* path : kFaults) {
    for (const std::string& url : Addresses(path)) {
      SCOPED_TRACE(url);
      const ComResult result = ComFetch(url, Settings());
      EXPECT_FALSE(result.completed);
      EXPECT_EQ(result.body, "");
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.responseHeaders, "");
      EXPECT_EQ(result.responseCookies, "");
    }
  }
  EXPECT_EQ(site().Requests().size(), 4u);
}

TEST_F(EngineFault, AKeptClientServesAgainAfterAReset) {
  // The reset connection must not stay in the client's cache for the next exchange.
  ComClient client;
  ComRequest request;
  request.requestObject = &client;
  request.url = At("/engine/reset");
  EXPECT_FALSE(ComFetch(request, Settings()).completed);
  request.url = At("/engine/echo");
  const ComResult again = ComFetch(request, Settings());
  EXPECT_TRUE(again.completed);
  EXPECT_EQ(again.status, 200);
}

}  // namespace
}  // namespace quillane
