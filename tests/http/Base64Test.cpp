// Base64Encode: RFC 4648 section 4, padded, on one line.

#include <gtest/gtest.h>

#include <string>

#include "http/Base64.h"

namespace quillane {
namespace {

TEST(Base64EncodeTest, Encodings) {
  struct Case {
    const char* name;
    std::string bytes;
    Text expected;
  };
  const Case cases[] = {
      {"empty", "", ""},
      {"one byte: two characters and ==", "a", "YQ=="},
      {"two bytes: three characters and =", "ab", "YWI="},
      {"three bytes: no padding", "abc", "YWJj"},
      {"the two characters above the digits", "\xFB\xFF", "+/8="},
      {"every sextet value 62 and 63", "\xFB\xEF\xBE", "++++"},
      {"all bits set", "\xFF\xFF\xFF", "////"},
      {"zero bytes are data", std::string("\0\0\0\0", 4), "AAAAAA=="},
      {"RFC 4648 test vector", "foobar", "Zm9vYmFy"},
      {"RFC 4648 test vector, padded", "fooba", "Zm9vYmE="},
      {"proxy credentials", "user:p@ss", "dXNlcjpwQHNz"},
      {"code page 936 bytes", "\xD6\xB1\xB2\xA5", "1rGypQ=="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Base64Encode(c.bytes), c.expected);
  }
}

TEST(Base64EncodeTest, LongInputStaysOnOneLine) {
  for (const std::size_t n :
       {std::size_t{57}, std::size_t{60}, std::size_t{61}, std::size_t{1000}}) {
    SCOPED_TRACE(n);
    const Text encoded = Base64Encode(std::string(n, 'x'));
    EXPECT_EQ(encoded.size(), 4 * ((n + 2) / 3));
    EXPECT_EQ(encoded.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              Text::npos);
  }
  // Every byte value, 256 bytes, against the encoding written out once.
  std::string all;
  for (int b = 0; b < 256; ++b)
    all.push_back(static_cast<char>(b));
  EXPECT_EQ(Base64Encode(all),
            "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+"
            "P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9"
            "fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6ChoqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8"
            "vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy8/T19vf4+fr7"
            "/P3+/w==");
}

}  // namespace
}  // namespace quillane
