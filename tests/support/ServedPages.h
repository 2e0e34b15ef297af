#pragma once

// Pages a test puts on the local site, and an origin where nothing listens.

#include <string>

namespace quillane::support {

// Serves `body` as a UTF-8 HTML page (status 200) at `path` for every method, until the test's
// routes are reset.
void ServePage(const std::string& path, const std::string& body);

// An origin whose connections are refused at once.
std::string RefusingOrigin();

}  // namespace quillane::support
