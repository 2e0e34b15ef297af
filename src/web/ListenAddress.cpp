/*
 * Parses a --listen HOST:PORT text, tells loopback hosts apart and writes an address back the way
 * a browser names it. A bracketed host counts as IPv6 and keeps its colons. Otherwise the last
 * colon splits host from port, and any other colon in the host refuses the text. The port must be
 * one to five digits up to 65535, and the host printable ASCII without slashes or brackets.
 */
#include "web/ListenAddress.h"

#include <algorithm>

namespace quillane {
namespace {

bool AllDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// 127.0.0.0/8 as four dotted numbers, each up to 255.
bool IsLoopbackIpv4(std::string_view host) {
  int parts = 0;
  while (true) {
    const std::size_t dot = host.find('.');
    const std::string_view part = host.substr(0, dot);
    // The size check runs before stoi, so a long digit run such as "99999999999" cannot overflow
    // it.
    if (!AllDigits(part) || part.size() > 3 || std::stoi(std::string(part)) > 255) return false;
    if (parts == 0 && part != "127") return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  // Exactly four parts are needed: "127.1" counts two parts and is not loopback.
  return parts == 4;
}

}  // namespace

std::optional<ListenAddress> ParseListenAddress(std::string_view text) {
  ListenAddress address;
  std::string_view port;
  if (text.starts_with('[')) {
    const std::size_t close = text.find("]:");
    // close == 1 is "[]:port", whose host would be empty.
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    address.host = std::string(text.substr(1, close - 1));
    address.ipv6 = true;
    port = text.substr(close + 2);
  } else {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    address.host = std::string(text.substr(0, colon));
    if (address.host.find(':') != std::string::npos) return std::nullopt;  // IPv6 needs brackets
    port = text.substr(colon + 1);
  }
  if (!AllDigits(port) || port.size() > 5) return std::nullopt;
  address.port = std::stoi(std::string(port));
  if (address.port > 65535) return std::nullopt;
  const bool printable = std::all_of(address.host.begin(), address.host.end(), [](char c) {
    return c > ' ' && c < 0x7f && c != '/' && c != '[' && c != ']';
  });
  if (!printable) return std::nullopt;
  return address;
}

bool IsLoopback(const ListenAddress& address) {
  if (address.ipv6) return address.host == "::1";
  return address.host == "localhost" || IsLoopbackIpv4(address.host);
}

std::string AuthorityText(const std::string& host, bool ipv6, int port) {
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace quillane
