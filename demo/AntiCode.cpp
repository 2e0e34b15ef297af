/*
 * Signs and checks expiring stream-address queries with HMAC-SHA-256 under a 32-byte key that the
 * constructor draws from OpenSSL's random source. Sign writes the expiry as lowercase hex
 * milliseconds and signs "name|expiry". Admits reads that hex back, signs the received text the
 * same way and compares the two, then checks the time. Both go through Signature, so a query
 * passes only with the exact expiry text that was signed.
 */
#include "AntiCode.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <charconv>
#include <cstdint>
#include <stdexcept>

#include "DemoTypes.h"

namespace quillane::demo {
namespace {

std::string Hex(const unsigned char* bytes, std::size_t count) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < count; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0x0F];
  }
  return hex;
}

}  // namespace

AntiCodeSigner::AntiCodeSigner() {
  if (RAND_bytes(key_.data(), static_cast<int>(key_.size())) != 1)
    throw std::runtime_error("demo site: no random bytes for the anti-code secret");
}

std::string AntiCodeSigner::Signature(std::string_view streamName,
                                      std::string_view expiryText) const {
  const std::string message = std::string(streamName) + "|" + std::string(expiryText);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
       reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
  // Keeps at most the first 16 bytes of the digest, which gives 32 hex digits.
  return Hex(digest, std::min<unsigned int>(length, 16));
}

std::string AntiCodeSigner::Sign(std::string_view streamName, Clock::time_point expiry) const {
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(expiry.time_since_epoch()).count();
  char buffer[32];
  // Base 16 with no prefix and lowercase digits, e.g. 255 ms becomes "ff".
  const auto written =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint64_t>(milliseconds), 16);
  const std::string expiryText(buffer, written.ptr);
  return "wsSecret=" + Signature(streamName, expiryText) + "&wsTime=" + expiryText + "&ctype=live";
}

bool AntiCodeSigner::Admits(std::string_view query, std::string_view streamName,
                            Clock::time_point now) const {
  const std::string expiryText = QueryValue(query, "wsTime");
  std::uint64_t expiry = 0;
  const auto [end, error] =
      std::from_chars(expiryText.data(), expiryText.data() + expiryText.size(), expiry, 16);
  // Refuses an empty value, a value that is not hex and one with characters after the number; the
  // signature is then computed over the text as received, so leading zeros or uppercase digits
  // change what is signed.
  if (expiryText.empty() || error != std::errc() || end != expiryText.data() + expiryText.size())
    return false;
  if (QueryValue(query, "wsSecret") != Signature(streamName, expiryText)) return false;
  const auto nowMilliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // Strictly before the expiry: at a `now` equal to it the address is refused.
  return static_cast<std::uint64_t>(nowMilliseconds) < expiry;
}

}  // namespace quillane::demo
