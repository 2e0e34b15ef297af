// Exchanges on several threads at once, each under settings of its own: every exchange keeps to
// its own trusted authority and limits, whatever the others run with, and the process's cookie
// store takes cookies from all of them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "http/ComFetch.h"
#include "http/InetFetch.h"
#include "support/LocalSite.h"

namespace quillane {
namespace {

class ConnectionSettingsTest : public support::LocalSiteTest {};

TEST_F(ConnectionSettingsTest, ThreadsWithDifferentSettingsDoNotMeet) {
  struct Case {
    const char* name;
    ConnectionSettings settings;
    std::optional<FailureKind> failure;  // what every exchange under the settings ends with
  };
  ConnectionSettings untrusting = Settings();
  untrusting.caFile = "";  // the system's authorities do not know the local site
  ConnectionSettings small = Settings();
  small.limits.maxBodyBytes = 1024;
  const std::vector<Case> cases = {
      {"the site's authority", Settings(), std::nullopt},
      {"the system's authorities", untrusting, FailureKind::Tls},
      {"a body limit of 1 KiB", small, FailureKind::TooLarge},
  };
  using Engine =
      std::function<std::optional<FetchFailure>(const std::string&, const ConnectionSettings&)>;
  const std::vector<std::pair<const char*, Engine>> engines = {
      {"InetFetch",
       [](const std::string& url, const ConnectionSettings& settings) {
         return InetFetch(url, settings).failure;
       }},
      {"ComFetch",
       [](const std::string& url, const ConnectionSettings& settings) {
         return ComFetch(url, settings).failure;
       }},
  };
  constexpr int kRounds = 8;
  // What each thread saw, one slot a thread: a thread writes only its own.
  std::vector<std::vector<std::optional<FailureKind>>> seen(cases.size() * engines.size());
  std::vector<std::thread> threads;
  for (std::size_t c = 0; c < cases.size(); ++c) {
    for (std::size_t e = 0; e < engines.size(); ++e) {
      threads.emplace_back([&, c, e] {
        const std::string url = At("/engine/huge?bytes=4096");
        for (int round = 0; round < kRounds; ++round) {
          const std::optional<FetchFailure> failure = engines[e].second(url, cases[c].settings);
          seen[c * engines.size() + e].push_back(failure ? std::optional(failure->kind)
                                                         : std::nullopt);
        }
      });
    }
  }
  for (std::thread& thread : threads)
    thread.join();
  for (std::size_t c = 0; c < cases.size(); ++c) {
    for (std::size_t e = 0; e < engines.size(); ++e) {
      SCOPED_TRACE(std::string(cases[c].name) + ", " + engines[e].first);
      EXPECT_EQ(seen[c * engines.size() + e],
                std::vector<std::optional<FailureKind>>(kRounds, cases[c].failure));
    }
  }
}

TEST_F(ConnectionSettingsTest, TheProcesssCookieStoreTakesCookiesFromEveryThread) {
  constexpr int kThreads = 4;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([this, t] {
      for (int round = 0; round < 5; ++round) {
        const std::string name = "t" + std::to_string(t) + "r" + std::to_string(round);
        InetFetch(At("/engine/cookie?name=" + name + "&value=1"), Settings());
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  const Text lines = InetFetch(At("/engine/cookie-lines"), Settings()).body;
  for (int t = 0; t < kThreads; ++t) {
    for (int round = 0; round < 5; ++round) {
      const std::string name = "t" + std::to_string(t) + "r" + std::to_string(round);
      EXPECT_NE(lines.find(name + "=1"), std::string::npos) << name << " in " << lines;
    }
  }
}

}  // namespace
}  // namespace quillane
