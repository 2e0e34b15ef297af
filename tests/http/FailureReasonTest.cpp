// Why an exchange failed, as both request engines say it: one case for each kind of failure and
// each limit, each reason in the program's words, naming the limit where one ended the exchange.
// Where libcurl's own words add the detail (which host, which certificate) they follow in
// parentheses, and only the program's words before them are checked.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "http/ComFetch.h"
#include "http/InetFetch.h"
#include "support/LocalSite.h"
#include "support/ServedPages.h"
#include "support/SilentServer.h"

namespace quillane {
namespace {

class FailureReason : public support::LocalSiteTest {
 protected:
  support::SilentServer silent_;
};

struct Arranged {
  std::string url;
  ConnectionSettings settings;
  bool shortWaits = false;  // one second to connect and between bytes, for both engines
};

// The silent server's origin, waited for one second: the first engine takes it from the
// settings, the second from the request's time-out.
Arranged Silent(const std::string& origin, ConnectionSettings settings) {
  settings.limits.connectTimeout = std::chrono::seconds(1);
  settings.limits.idleTimeout = std::chrono::seconds(1);
  return Arranged{origin + "/", settings, true};
}

struct Case {
  const char* name;
  // Prepares the fault and gives the address and the settings to fetch it with.
  std::function<Arranged(ConnectionSettings)> arrange;
  FailureKind kind;
  std::string reason;  // the whole reason, or with `detail` the words before libcurl's own
  bool detail = false;
  std::string secondReason = {};  // where the second engine says it otherwise
};

using Engine = std::function<std::optional<FetchFailure>(const Arranged&)>;

TEST_F(FailureReason, EveryKindAndLimitSaysWhatHappened) {
  const std::string origin = site().Origin();
  // `url` fetched under the test's settings, changed by `change`.
  auto to = [](std::string url, std::function<void(ConnectionSettings&)> change = {}) {
    return [url, change](ConnectionSettings settings) {
      if (change) change(settings);
      return Arranged{url, settings};
    };
  };
  // The same at `path` of the local site.
  auto at = [&to, origin](const std::string& path,
                          std::function<void(ConnectionSettings&)> change = {}) {
    return to(origin + path, change);
  };
  auto bodyLimit = [](ConnectionSettings& s) { s.limits.maxBodyBytes = 1024; };
  auto headerLimit = [](std::uint64_t bytes) {
    return [bytes](ConnectionSettings& s) { s.limits.maxHeaderBytes = bytes; };
  };
  auto caFile = [](std::string path) { return [path](ConnectionSettings& s) { s.caFile = path; }; };
  const std::vector<Case> cases = {
      {"a host name that does not resolve", to(support::UnresolvableOrigin() + "/x"),
       FailureKind::Unresolved, "the host name does not resolve", true},
      {"a port nobody listens on", to(support::RefusingOrigin() + "/x"), FailureKind::Refused,
       "no connection could be made", true},
      {"a handshake that never comes",
       [this](ConnectionSettings s) { return Silent(silent_.Origin(true), s); },
       FailureKind::Timeout, "no connection stood within 1 s (the connect limit)"},
      {"an answer that never comes",
       [this](ConnectionSettings s) { return Silent(silent_.Origin(false), s); },
       FailureKind::Timeout, "no data arrived for 1 s (the idle limit)"},
      {"an authority nobody trusts", at("/engine/echo", caFile("")), FailureKind::Tls,
       "the server's certificate is not trusted", true},
      {"a certificate for another host",
       at("/engine/echo",
          [this](ConnectionSettings&) { site().PresentCertificateFor("other.invalid"); }),
       FailureKind::Tls, "the server's certificate is not trusted", true},
      {"a CA file that cannot be read", at("/engine/echo", caFile("/nonexistent/ca.pem")),
       FailureKind::Tls, "the CA file cannot be used", true},
      {"TLS to a plain server",
       to("https://127.0.0.1:" + std::to_string(site().PlainPort()) + "/x"), FailureKind::Tls,
       "the TLS handshake failed", true},
      {"a chain past the redirect limit",
       at("/engine/loop", [](ConnectionSettings& s) { s.limits.maxRedirects = 3; }),
       FailureKind::Redirects, "more than 3 redirects"},
      {"an announced body past the body limit", at("/engine/huge?bytes=1025", bodyLimit),
       FailureKind::TooLarge, "the response's body is larger than 1024 bytes"},
      {"a body found past the body limit", at("/engine/huge?bytes=1025&length=0", bodyLimit),
       FailureKind::TooLarge, "the response's body is larger than 1024 bytes"},
      {"header lines past the header limit",
       at("/engine/big-headers?bytes=8000", headerLimit(4096)), FailureKind::TooLarge,
       "the response's header is larger than 4096 bytes"},
      {"header lines past the default header limit", at("/engine/big-headers?bytes=300000"),
       FailureKind::TooLarge, "the response's header is larger than 262144 bytes"},
      {"one header line past libcurl's line limit", at("/engine/long-line?bytes=10485760"),
       FailureKind::TooLarge, "the response's header is larger than 102400 bytes"},
      {"one header line past libcurl's line limit and a lower header limit",
       at("/engine/long-line?bytes=10485760", headerLimit(4096)), FailureKind::TooLarge,
       "the response's header is larger than 4096 bytes"},
      {"header lines past libcurl's block limit, under a higher header limit",
       at("/engine/big-headers?bytes=400000", headerLimit(1 << 20)), FailureKind::TooLarge,
       "the response's header is larger than 307200 bytes"},
      {"a status outside 2xx", at("/engine/status?code=404"), FailureKind::HttpStatus, "HTTP 404"},
      {"a connection reset in the middle of the body", at("/engine/reset"), FailureKind::Other,
       "the connection broke off", true},
      {"an address with a line break", at("/engine/echo\r\nX-Injected: 1"), FailureKind::BadInput,
       "the address holds a control byte", false, "the address is no http or https URL"},
  };
  const std::vector<std::pair<const char*, Engine>> engines = {
      {"InetFetch", [](const Arranged& a) { return InetFetch(a.url, a.settings).failure; }},
      {"ComFetch",
       [](const Arranged& a) {
         ComRequest request;
         request.url = a.url;
         if (a.shortWaits) request.timeoutSeconds = 1;
         return ComFetch(request, a.settings).failure;
       }},
  };
  for (const Case& c : cases) {
    for (const auto& [engineName, engine] : engines) {
      SCOPED_TRACE(std::string(c.name) + ", " + engineName);
      site().PresentOwnCertificate();
      const std::optional<FetchFailure> failure = engine(c.arrange(Settings()));
      ASSERT_TRUE(failure.has_value());
      EXPECT_EQ(failure->kind, c.kind);
      const bool second = engineName == std::string("ComFetch");
      const std::string& reason = second && !c.secondReason.empty() ? c.secondReason : c.reason;
      if (c.detail) {
        EXPECT_TRUE(failure->reason.starts_with(reason + " (")) << failure->reason;
        EXPECT_TRUE(failure->reason.ends_with(")")) << failure->reason;
      } else {
        EXPECT_EQ(failure->reason, reason);
      }
    }
  }
}

}  // namespace
}  // namespace quillane
