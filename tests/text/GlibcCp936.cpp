/*
 * Wraps two iconv descriptors, one from CP936 to UCS-4LE and one back, opened together in the
 * constructor and each closed in the destructor only if it opened. Decode and Encode both go
 * through ConvertWhole, which makes a single iconv call into a small buffer, resets the descriptor
 * and gives nothing unless every input byte was consumed. Rows feeds every single byte and every
 * lead and trail pair through Decode and keeps those that come back as one character.
 */
#include "text/GlibcCp936.h"

#include <array>

namespace quillane {

namespace {

// iconv_open reports failure with (iconv_t)-1, so each descriptor is checked against this value
// before use.
const iconv_t kNotOpened = reinterpret_cast<iconv_t>(-1);

// Converts all of input in one call, or gives nothing when iconv stops short of its end. The
// descriptor goes back to its initial state afterwards, so calls do not affect each other.
std::optional<std::string> ConvertWhole(iconv_t cd, std::string_view input) {
  if (cd == kNotOpened) return std::nullopt;
  // iconv advances a mutable char pointer, so the view is copied into a string it may walk
  // through.
  std::string in(input);
  // Room for four UCS-4 characters; output that does not fit stops iconv with input left over, and
  // that yields nothing.
  std::array<char, 16> out{};
  char* inPtr = in.data();
  std::size_t inLeft = in.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // A lone lead byte at the end, for example, leaves input unconsumed and is refused here.
  if (result == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  return std::string(out.data(), outPtr);
}

}  // namespace

GlibcCp936::GlibcCp936()
    : decoder_(iconv_open("UCS-4LE", "CP936")), encoder_(iconv_open("CP936", "UCS-4LE")) {}

GlibcCp936::~GlibcCp936() {
  if (decoder_ != kNotOpened) iconv_close(decoder_);
  if (encoder_ != kNotOpened) iconv_close(encoder_);
}

bool GlibcCp936::Opened() const {
  return decoder_ != kNotOpened && encoder_ != kNotOpened;
}

std::optional<char32_t> GlibcCp936::Decode(std::string_view bytes) const {
  const auto wide = ConvertWhole(decoder_, bytes);
  // Exactly one UCS-4 unit is required: "ab" decodes to eight bytes and is refused.
  if (!wide || wide->size() != 4) return std::nullopt;
  char32_t character = 0;
  // Little-endian: bytes 41 00 00 00 are read from the last one down and give 0x41.
  for (int i = 3; i >= 0; --i)
    character = (character << 8) | static_cast<unsigned char>((*wide)[i]);
  return character;
}

std::optional<std::string> GlibcCp936::Encode(char32_t character) const {
  std::string wide;
  // Low byte first, so U+76F4 becomes F4 76 00 00.
  for (int i = 0; i < 4; ++i)
    wide.push_back(static_cast<char>((character >> (8 * i)) & 0xFF));
  return ConvertWhole(encoder_, wide);
}

std::map<std::string, char32_t> GlibcCp936::Rows() const {
  std::map<std::string, char32_t> rows;
  // Only the single bytes that decode become rows; the header gives these as 0x00-0x80.
  for (int byte = 0x00; byte <= 0xFF; ++byte) {
    const std::string single(1, static_cast<char>(byte));
    if (const auto character = Decode(single)) rows.emplace(single, *character);
  }
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const std::string pair{static_cast<char>(lead), static_cast<char>(trail)};
      if (const auto character = Decode(pair)) rows.emplace(pair, *character);
    }
  }
  return rows;
}

}  // namespace quillane
