#pragma once

// glibc iconv's CP936 converter as the reference for code page 936. It holds the vendor mapping
// table row for row, so the suite needs no mapping file of its own: every byte 0x00-0x80 and
// 21,791 byte pairs (lead 0x81-0xFE, trail 0x40-0xFE) have a character, and a Unicode character
// without a row has no bytes.

#include <iconv.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quillane {

class GlibcCp936 {
 public:
  // Rows of the table: the single bytes 0x00-0x80 and the byte pairs that carry a character.
  static constexpr std::size_t kRows = 21920;

  GlibcCp936();
  ~GlibcCp936();
  GlibcCp936(const GlibcCp936&) = delete;
  GlibcCp936& operator=(const GlibcCp936&) = delete;

  // False when the C library has no CP936 converter (then every answer below is empty).
  bool Opened() const;

  // The one character that all of bytes stand for; empty when glibc refuses them.
  std::optional<char32_t> Decode(std::string_view bytes) const;
  // The bytes of one character; empty when it has no row.
  std::optional<std::string> Encode(char32_t character) const;
  // Every single byte and every byte pair of the lead and trail ranges that decodes, with its
  // character.
  std::map<std::string, char32_t> Rows() const;

 private:
  iconv_t decoder_;
  iconv_t encoder_;
};

}  // namespace quillane
