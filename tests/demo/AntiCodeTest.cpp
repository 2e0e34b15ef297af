// The anti-code of an address that expires: it admits the stream it was signed for until its
// time, and nothing a client changes in it.

#include <gtest/gtest.h>

#include <string>

#include "AntiCode.h"

namespace quillane {
namespace {

using Clock = demo::AntiCodeSigner::Clock;
using std::chrono::milliseconds;

// The query with the value of one item replaced.
std::string Replaced(std::string query, const std::string& name, const std::string& value) {
  // Replaces the value from just after "name=" up to the next '&'; for the last item find gives
  // npos, and replace clamps the count to the end of the string. The item must be present in the
  // query.
  const std::size_t at = query.find(name + "=");
  const std::size_t end = query.find('&', at);
  return query.replace(at + name.size() + 1, end - at - name.size() - 1, value);
}

TEST(AntiCode, AdmitsItsStreamUntilItsTimeAndNothingChanged) {
  const demo::AntiCodeSigner signer;
  const demo::AntiCodeSigner another;
  const Clock::time_point now = Clock::now();
  // The signature's time lies 500 ms ahead of the moment taken above.
  const Clock::time_point expiry = now + milliseconds(500);
  const std::string query = signer.Sign("1199700100-live-stream", expiry);
  // A signed query starts with wsSecret and carries wsTime after it.
  ASSERT_EQ(query.rfind("wsSecret=", 0), 0u) << query;
  ASSERT_NE(query.find("&wsTime="), std::string::npos) << query;

  struct Case {
    const char* name;
    const demo::AntiCodeSigner& signer;
    std::string query;
    std::string stream;
    Clock::time_point at;
    bool admitted;
  };
  // The boundary is strict: admitted one millisecond before the expiry, refused at the expiry
  // itself. Any change to the stream, the secret, the written time or the signature is refused
  // too.
  const Case cases[] = {
      {"before its time", signer, query, "1199700100-live-stream", now, true},
      {"a moment before its time", signer, query, "1199700100-live-stream",
       expiry - milliseconds(1), true},
      {"at its time", signer, query, "1199700100-live-stream", expiry, false},
      {"after its time", signer, query, "1199700100-live-stream", expiry + milliseconds(1), false},
      {"another stream", signer, query, "1199700200-live-stream", now, false},
      {"another site's secret", another, query, "1199700100-live-stream", now, false},
      {"a later time written in", signer, Replaced(query, "wsTime", "ffffffffffff"),
       "1199700100-live-stream", now, false},
      {"the signature changed", signer, Replaced(query, "wsSecret", "0123"),
       "1199700100-live-stream", now, false},
      {"a time that is no number", signer, Replaced(query, "wsTime", "xyz"),
       "1199700100-live-stream", now, false},
      {"no anti-code", signer, "", "1199700100-live-stream", now, false},
      {"the fixed anti-code of the site's pages", signer,
       "wsSecret=5d1a4c0e700100&wsTime=6a1b2c3d&ctype=live", "1199700100-live-stream", now, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.signer.Admits(c.query, c.stream, c.at), c.admitted) << c.query;
  }
  // Signing the same stream with an expiry one millisecond later must give a different query.
  EXPECT_NE(signer.Sign("1199700100-live-stream", expiry + milliseconds(1)), query)
      << "each expiry has its own signature";
}

}  // namespace
}  // namespace quillane
