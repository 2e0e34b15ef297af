// Response header lines that end in LF alone, under both engines: a redirect in such lines is
// followed, and a Set-Cookie line in them reaches the response's cookies and the cookie store,
// as the same lines ending in CR LF do.

#include <gtest/gtest.h>

#include <functional>

#include "http/ComFetch.h"
#include "http/InetFetch.h"
#include "support/FixedAnswerServer.h"
#include "support/LocalSite.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

// What one engine gives back, and a second request through the same cookie store.
struct Exchange {
  Text body;
  Text responseCookies;
  Text responseHeaders;
  bool completed = false;
  Text nextCookieLines;  // the Cookie lines the local site then receives
};

using Engine = std::function<Exchange(const ConnectionSettings& settings, const std::string& url,
                                      const std::string& next)>;

Exchange ThroughInetFetch(const ConnectionSettings& settings, const std::string& url,
                          const std::string& next) {
  const InetResult result = InetFetch(url, settings);
  return {result.body, result.responseCookies, result.responseHeaders, result.completed,
          InetFetch(next, settings).body};
}

Exchange ThroughComFetch(const ConnectionSettings& settings, const std::string& url,
                         const std::string& next) {
  ComClient client;  // the engine's cookie store is its request object's jar
  ComRequest request;
  request.url = url;
  request.requestObject = &client;
  const ComResult result = ComFetch(request, settings);
  ComRequest second;
  second.url = next;
  second.requestObject = &client;
  return {result.body, result.responseCookies, result.responseHeaders, result.completed,
          ComFetch(second, settings).body};
}

class HeaderLineEnds : public support::LocalSiteTest {};

TEST_F(HeaderLineEnds, LinesEndingInLfAloneAreReadLikeAnyOther) {
  const std::string echo = PlainAt("/engine/cookie-lines");
  struct Case {
    const char* name;
    std::string answer;    // what the fixed server sends, byte for byte
    Text body;             // the body the exchange ends with
    Text responseCookies;  // what the final response sets
    Text nextCookieLines;  // what the store then sends to the local site
  };
  const Case cases[] = {
      {"a redirect in LF lines is followed",
       "HTTP/1.1 302 Found\nLocation: " + echo +
           "\nSet-Cookie: hop=1; Path=/\nContent-Length: 0\n\n",
       "Cookie: hop=1\n", "", "Cookie: hop=1\n"},
      {"a final answer in LF lines gives its cookies",
       "HTTP/1.1 200 OK\nSet-Cookie: lf=2; Path=/\nContent-Length: 2\n\nok", "ok", "lf=2",
       "Cookie: lf=2\n"},
      {"the same in CR LF lines",
       "HTTP/1.1 200 OK\r\nSet-Cookie: crlf=3; Path=/\r\nContent-Length: 2\r\n\r\nok", "ok",
       "crlf=3", "Cookie: crlf=3\n"},
  };
  const std::pair<const char*, Engine> engines[] = {{"InetFetch", ThroughInetFetch},
                                                    {"ComFetch", ThroughComFetch}};
  for (const auto& [engineName, engine] : engines) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(engineName) + ": " + c.name);
      ForgetStoredCookiesAndConnections();
      support::FixedAnswerServer server(c.answer);
      const Exchange exchange = engine(Settings(), server.Url(), echo);
      EXPECT_TRUE(exchange.completed);
      EXPECT_EQ(exchange.body, c.body);
      EXPECT_EQ(exchange.responseCookies, c.responseCookies);
      EXPECT_EQ(exchange.nextCookieLines, c.nextCookieLines);
      // Every line of the block the caller gets ends in CR LF.
      EXPECT_TRUE(exchange.responseHeaders.ends_with("\r\n\r\n")) << exchange.responseHeaders;
      Text withoutCrLf;
      for (const Text& line : text::Split(exchange.responseHeaders, "\r\n"))
        withoutCrLf += line;
      EXPECT_EQ(withoutCrLf.find_first_of("\r\n"), Text::npos) << exchange.responseHeaders;
    }
  }
}

}  // namespace
}  // namespace quillane
