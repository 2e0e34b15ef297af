#include "support/ServedPages.h"

#include "support/LocalSite.h"

namespace quillane::support {

void ServePage(const std::string& path, const std::string& body) {
  LocalSite().Route("", path,
                    [body](const demo::DemoRequest&) { return demo::HtmlResponse(200, body); });
}

std::string RefusingOrigin() {
  // Port 1 is privileged and has no listener on a test machine.
  return "https://127.0.0.1:1";
}

}  // namespace quillane::support
