// What a request to serve's page carries, from anyone who reaches it: the body of an added room,
// the Host, Origin and Cookie headers, an Authorization header and a --listen address. Nothing
// may crash, and what is accepted must be what the checks accept.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "web/ListenAddress.h"
#include "web/RequestChecks.h"
#include "web/WebAccess.h"

using namespace quillane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  const AddRequest add = ReadAddRequest(input);
  if (add.problem.empty() && (RoomProblem(add.entry.room) || QualityProblem(add.entry.quality))) {
    std::abort();  // a room or quality the checks refuse was let through
  }

  const std::string session = SessionFromCookies(input);
  if (!session.empty() && input.find(session) == std::string_view::npos) std::abort();
  if (const auto token = BearerToken(input); token && token->size() >= input.size()) std::abort();

  if (const auto address = ParseListenAddress(input)) {
    const auto again =
        ParseListenAddress(AuthorityText(address->host, address->ipv6, address->port));
    if (!again || again->host != address->host || again->port != address->port) std::abort();
    LoopbackHost(input, address->port);
  }
  // The first line is the Origin, the rest the Host.
  const std::size_t line = input.find('\n');
  const std::string_view origin = input.substr(0, line);
  const std::string_view host = line == std::string_view::npos ? "" : input.substr(line + 1);
  SameOriginChange("POST", origin, host, "");
  return 0;
}
