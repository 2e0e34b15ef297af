/*
 * Encodes bytes as padded Base64. Each full group of three bytes forms a 24-bit number, which is
 * cut into four 6-bit indexes into the alphabet.
 */
#include "http/Base64.h"

namespace quillane {

Text Base64Encode(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto byteAt = [&](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[i]));
  };
  Text out;
  // Room for four characters per started group of three bytes: 4 bytes give (4+2)/3*4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const unsigned group = (byteAt(i) << 16) | (byteAt(i + 1) << 8) | byteAt(i + 2);
    out.push_back(kAlphabet[(group >> 18) & 0x3F]);
    out.push_back(kAlphabet[(group >> 12) & 0x3F]);
    out.push_back(kAlphabet[(group >> 6) & 0x3F]);
    out.push_back(kAlphabet[group & 0x3F]);
  }
  // A final group of one or two bytes is completed with zero bytes and padded with "=".
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One leftover byte, 0x4D, gives group 0x4D0000 and indexes 19 and 16, followed by "==".
    const unsigned group = (byteAt(i) << 16) | (rest == 2 ? byteAt(i + 1) << 8 : 0u);
    out.push_back(kAlphabet[(group >> 18) & 0x3F]);
    out.push_back(kAlphabet[(group >> 12) & 0x3F]);
    out.push_back(rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=');
    out.push_back('=');
  }
  return out;
}

}  // namespace quillane
