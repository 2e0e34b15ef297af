#pragma once

// Why an exchange gave no usable response: a closed kind that programs can branch on, and one
// English line for a person. The engines decide the kind from the limit or step that ended the
// exchange, not from libcurl's code alone.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillane {

enum class FailureKind {
  Unresolved,  // the host name (or the proxy's) did not resolve
  Refused,     // no connection could be made
  Timeout,     // the connect limit or the idle limit ended the exchange
  Tls,         // the TLS handshake failed or the certificate was not trusted
  Redirects,   // more redirects than the limit allows
  TooLarge,    // the body passed the size limit
  BadInput,    // refused before anything was sent (a control byte, an unusable address)
  HttpStatus,  // a whole response arrived, but its final status is outside 2xx
  Other,
};

// The kind as programs read it: "unresolved", "refused", "timeout", "tls", "redirects",
// "too-large", "bad-input", "http-status", "other".
std::string_view FailureKindName(FailureKind kind);

struct FetchFailure {
  FailureKind kind = FailureKind::Other;
  std::string reason;  // one line, with libcurl's own error text where it has one
  // HttpStatus 429 or 503 with a Retry-After of seconds: how long the server asks to be left
  // alone.
  std::optional<std::chrono::seconds> retryAfter{};

  bool operator==(const FetchFailure&) const = default;
};

}  // namespace quillane
