// The reusable client of the second request engine: what it keeps from one exchange to the next
// (cookies, the connection), and what it never shares (the process's cookie store, other clients).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "http/ComFetch.h"
#include "http/InetFetch.h"
#include "support/FixedAnswerServer.h"
#include "support/LocalSite.h"

namespace quillane {
namespace {

using support::LocalSiteTest;

class ComFetchClient : public LocalSiteTest {
 protected:
  ComResult Fetch(const std::string& path, ComClient* client,
                  std::optional<Text> cookies = std::nullopt) {
    ComRequest request;
    request.url = At(path);
    request.requestObject = client;
    request.cookies = std::move(cookies);
    return ComFetch(request, Settings());
  }
};

TEST_F(ComFetchClient, WithoutAClientNothingCarriesOver) {
  ASSERT_TRUE(Fetch("/engine/cookie?name=sid&value=42", nullptr).completed);
  const ComResult second = Fetch("/engine/cookie-lines", nullptr);
  ASSERT_TRUE(second.completed);
  EXPECT_EQ(second.body, "");
}

TEST_F(ComFetchClient, KeptClientSendsItsCookiesBack) {
  ComClient client;
  ASSERT_TRUE(client.Valid());
  const ComResult first = Fetch("/engine/cookie?name=sid&value=42", &client);
  ASSERT_TRUE(first.completed);
  EXPECT_EQ(first.responseCookies, "sid=42");
  const ComResult second = Fetch("/engine/cookie-lines", &client);
  ASSERT_TRUE(second.completed);
  EXPECT_EQ(second.body, "Cookie: sid=42\n");
  EXPECT_EQ(second.responseCookies, "") << "only the cookies this response set";

  // A newer value replaces the kept one.
  ASSERT_TRUE(Fetch("/engine/cookie?name=sid&value=43", &client).completed);
  EXPECT_EQ(Fetch("/engine/cookie-lines", &client).body, "Cookie: sid=43\n");
}

TEST_F(ComFetchClient, SuppliedCookiesJoinTheKeptOnesInOneLine) {
  ComClient client;
  ASSERT_TRUE(Fetch("/engine/cookie?name=sid&value=42", &client).completed);
  const ComResult result = Fetch("/engine/cookie-lines", &client, "a=1");
  ASSERT_TRUE(result.completed);
  EXPECT_EQ(result.body, "Cookie: sid=42; a=1\n");
  EXPECT_EQ(result.cookies, "a=1");
}

TEST_F(ComFetchClient, ClientsAndTheProcessStoreAreApart) {
  ComClient one;
  ComClient two;
  ASSERT_TRUE(Fetch("/engine/cookie?name=one&value=1", &one).completed);
  EXPECT_EQ(Fetch("/engine/cookie-lines", &two).body, "") << "another client";
  EXPECT_EQ(InetFetch(At("/engine/cookie-lines"), Settings()).body, "") << "the process's store";

  ASSERT_TRUE(InetFetch(At("/engine/cookie?name=inet&value=1"), Settings()).completed);
  EXPECT_EQ(Fetch("/engine/cookie-lines", &one).body, "Cookie: one=1\n");
  EXPECT_EQ(Fetch("/engine/cookie-lines", nullptr).body, "");
}

TEST_F(ComFetchClient, MovedClientKeepsItsCookies) {
  ComClient client;
  ASSERT_TRUE(Fetch("/engine/cookie?name=sid&value=7", &client).completed);
  ComClient moved = std::move(client);
  EXPECT_FALSE(client.Valid());
  EXPECT_EQ(Fetch("/engine/cookie-lines", &moved).body, "Cookie: sid=7\n");
}

TEST(ComFetchConnection, KeptClientReusesItsConnection) {
  support::FixedAnswerServer server;
  auto fetch = [&](ComClient* client) {
    ComRequest request;
    request.url = server.Url();
    request.requestObject = client;
    return ComFetch(request, ConnectionSettings{});
  };
  ComClient client;
  ASSERT_EQ(fetch(&client).body, "ok");
  ASSERT_EQ(fetch(&client).body, "ok");
  EXPECT_EQ(server.Accepted(), 1);
  ASSERT_EQ(fetch(nullptr).body, "ok");
  EXPECT_EQ(server.Accepted(), 2);
}

}  // namespace
}  // namespace quillane
