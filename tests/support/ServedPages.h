#pragma once

// Pages a test puts on the local site, and origins where nothing answers.

#include <string>

namespace quillane::support {

// Serves `body` as a UTF-8 HTML page (status 200) at `path` for every method, until the test's
// routes are reset.
void ServePage(const std::string& path, const std::string& body);

// An origin whose connections are refused at once: a port of 127.0.0.1 that is bound for the
// whole test program but never listens.
std::string RefusingOrigin();

// An origin whose host name does not resolve, decided on this machine: a DNS label longer than
// 63 bytes cannot be put into a query, so the resolver fails before asking any server.
std::string UnresolvableOrigin();

}  // namespace quillane::support
