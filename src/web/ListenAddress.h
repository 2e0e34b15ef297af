#pragma once

// Where the web page is served: --listen ADDRESS:PORT ("127.0.0.1:8765", "0.0.0.0:8080",
// "[::1]:8765", "localhost:8765").

#include <optional>
#include <string>
#include <string_view>

namespace quillane {

inline constexpr std::string_view kDefaultListenAddress = "127.0.0.1:8765";

struct ListenAddress {
  std::string host;  // as the system's resolver takes it: an IPv6 address without brackets
  int port = 0;      // 0: any free port (tests)
  bool ipv6 = false;
};

// nullopt when the text is no HOST:PORT with a port from 0 to 65535.
std::optional<ListenAddress> ParseListenAddress(std::string_view text);

// Whether only this machine can reach the address: localhost, 127.0.0.0/8 or ::1.
bool IsLoopback(const ListenAddress& address);

// "127.0.0.1:8765", "[::1]:8765": as a browser's address names it.
std::string AuthorityText(const std::string& host, bool ipv6, int port);

}  // namespace quillane
