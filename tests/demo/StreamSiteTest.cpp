/*
 * Fetches a room's page over a fresh connection to the local site and pulls a stream target out of
 * its script text. The target is built from three pieces: the entry whose escaped FLV URL points
 * at the site's /src, the stream name quoted before that URL, and the anti-code quoted after it.
 * Open then connects and asks for that target, recording any failure in the running test without
 * stopping it.
 */
#include "StreamSiteTest.h"

#include "JsEscape.h"

namespace quillane::demo_test {
namespace {

// The text from `from` in `page` up to the next quote; empty when `from` is not there.
std::string QuotedAfter(const std::string& page, std::size_t from) {
  // An npos start means the key was not found, so there is nothing to read.
  if (from == std::string::npos) return {};
  const std::size_t end = page.find('"', from);
  // An unclosed quote also gives an empty string rather than the rest of the page.
  return end == std::string::npos ? std::string() : page.substr(from, end - from);
}

}  // namespace

std::string StreamSiteTest::Page(const std::string& room) {
  SiteConnection page(site().Port(), site().CaFile());
  // A failed request gives an empty page, and StreamTarget then finds no URL and returns empty.
  if (!page.Get("/" + room)) return {};
  page.ReadToEnd();
  return page.Body();
}

std::string StreamSiteTest::StreamTarget(const std::string& room) {
  const std::string page = Page(room);
  // The needle is written as the page writes it, with the origin passed through JsEscape, so only
  // an entry pointing at this site matches.
  const std::string url = "sFlvUrl: \"" + demo::JsEscape(site().Origin() + "/src") + "\"";
  const std::size_t at = page.find(url);
  if (at == std::string::npos) return {};
  const std::string nameKey = "sStreamName: \"";
  const std::string codeKey = "sFlvAntiCode: \"";
  // rfind looks back from the URL for the name key nearest before it, and find looks forward for
  // the anti-code key after it.
  const std::size_t name = page.rfind(nameKey, at);
  const std::size_t code = page.find(codeKey, at);
  if (name == std::string::npos || code == std::string::npos) return {};
  std::string antiCode = QuotedAfter(page, code + codeKey.size());
  for (std::size_t amp = antiCode.find("\\u0026"); amp != std::string::npos;
       amp = antiCode.find("\\u0026", amp))
    antiCode.replace(amp, 6, "&");
  // With name "x" and anti-code "a&b", this gives "/src/x.flv?a&b".
  return "/src/" + QuotedAfter(page, name + nameKey.size()) + ".flv?" + antiCode;
}

std::unique_ptr<SiteConnection> StreamSiteTest::Open(const std::string& target) {
  auto connection = std::make_unique<SiteConnection>(site().Port(), site().CaFile());
  EXPECT_EQ(connection->Failure(), "");
  EXPECT_TRUE(connection->Get(target));
  return connection;
}

std::string StatusLine(const std::string& head) {
  // A head without "\r\n" has no npos cut, so it comes back whole.
  return head.substr(0, head.find("\r\n"));
}

}  // namespace quillane::demo_test
