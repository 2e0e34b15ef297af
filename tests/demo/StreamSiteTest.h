#pragma once

// Tests of the site's streams as a client sees them: the address a room page hands out, and a
// connection to it.

#include <memory>
#include <string>

#include "SiteConnection.h"
#include "support/LocalSite.h"

namespace quillane::demo_test {

class StreamSiteTest : public support::LocalSiteTest {
 protected:
  // The body of the room's page as the site serves it now.
  std::string Page(const std::string& room);
  // The stream address (path and query) the room's page hands out now: its last "AL" entry,
  // the one that points at the site; empty when the page lists none.
  std::string StreamTarget(const std::string& room);
  // A TLS connection that has asked for the target.
  std::unique_ptr<SiteConnection> Open(const std::string& target);
};

// The status line of a head.
std::string StatusLine(const std::string& head);

}  // namespace quillane::demo_test
