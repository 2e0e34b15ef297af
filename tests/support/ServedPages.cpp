/*
 * Puts fixed pages on the local site and builds origins where connecting fails.
 */
#include "support/ServedPages.h"

#include "support/ClosedPort.h"
#include "support/LocalSite.h"

namespace quillane::support {

void ServePage(const std::string& path, const std::string& body) {
  LocalSite().Route("", path,
                    [body](const demo::DemoRequest&) { return demo::HtmlResponse(200, body); });
}

std::string RefusingOrigin() {
  // Made on the first call and kept until the program ends, so every call names the same port.
  static const ClosedPort port;
  return "https://127.0.0.1:" + std::to_string(port.Port());
}

std::string UnresolvableOrigin() {
  return "https://" + std::string(64, 'q') + ".invalid";
}

}  // namespace quillane::support
