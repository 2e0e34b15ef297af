#pragma once

// The anti-codes of stream addresses that expire: the query a room page adds to its stream
// address carries the time the address stops working and a signature of the stream name and that
// time, keyed with a secret of the site's own, so that a client can neither lengthen an address's
// life nor move it to another stream.

#include <array>
#include <chrono>
#include <string>
#include <string_view>

namespace quillane::demo {

class AntiCodeSigner {
 public:
  using Clock = std::chrono::system_clock;

  // Draws a new secret: addresses signed by another signer do not check.
  AntiCodeSigner();

  // "wsSecret=SIGNATURE&wsTime=EXPIRY&ctype=live", EXPIRY the milliseconds since 1970 in hex.
  std::string Sign(std::string_view streamName, Clock::time_point expiry) const;

  // Whether the query (of a stream request) carries a signature of this stream name and a time
  // that has not passed at `now`.
  bool Admits(std::string_view query, std::string_view streamName, Clock::time_point now) const;

 private:
  std::string Signature(std::string_view streamName, std::string_view expiryText) const;

  std::array<unsigned char, 32> key_{};
};

}  // namespace quillane::demo
