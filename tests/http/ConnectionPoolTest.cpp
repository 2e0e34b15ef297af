// The lookups' pool of connections: exchanges on any thread reuse the process's open connections
// to the site instead of each opening its own, but never one made under other trust.

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "http/InetFetch.h"
#include "support/LocalSite.h"

namespace quillane {
namespace {

class ConnectionPool : public support::LocalSiteTest {
 protected:
  // The connections the site's requests since the test began came over.
  std::set<std::uint64_t> ConnectionsUsed() {
    std::set<std::uint64_t> used;
    for (const demo::RecordedRequest& request : site().Requests())
      used.insert(request.connection);
    return used;
  }
};

TEST_F(ConnectionPool, LookupsOneAfterAnotherGoOverOneConnection) {
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(InetFetch(At("/100100"), Settings()).completed);
  EXPECT_EQ(ConnectionsUsed().size(), 1u);

  // Forgotten, the next lookup opens a connection of its own.
  const std::uint64_t before = *ConnectionsUsed().begin();
  ForgetStoredCookiesAndConnections();
  site().ClearRequests();
  ASSERT_TRUE(InetFetch(At("/100100"), Settings()).completed);
  ASSERT_EQ(ConnectionsUsed().size(), 1u);
  EXPECT_NE(*ConnectionsUsed().begin(), before);
}

TEST_F(ConnectionPool, LookupsOnManyThreadsShareThePool) {
  constexpr int kThreads = 4;
  constexpr int kLookupsEach = 10;
  std::vector<std::thread> threads;
  std::atomic<int> completed{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kLookupsEach; ++i)
        if (InetFetch(At("/100100"), Settings()).completed) ++completed;
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(completed, kThreads * kLookupsEach);
  // At most one connection for each exchange running at once; without a pool there would be one
  // for every lookup.
  EXPECT_LE(ConnectionsUsed().size(), static_cast<std::size_t>(kThreads));
}

TEST_F(ConnectionPool, AConnectionTrustedUnderOneCaFileIsNotReusedUnderAnother) {
  ASSERT_TRUE(InetFetch(At("/100100"), Settings()).completed);
  // The system's authorities do not know the site's: the pooled connection must not stand in
  // for a handshake that would fail.
  ConnectionSettings systemTrust = Settings();
  systemTrust.caFile.clear();
  const InetResult result = InetFetch(At("/100100"), systemTrust);
  EXPECT_FALSE(result.completed);
  ASSERT_TRUE(result.failure);
  EXPECT_EQ(result.failure->kind, FailureKind::Tls);
}

}  // namespace
}  // namespace quillane
