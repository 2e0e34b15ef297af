// HasControlByte: the bytes that would end or split a line on the wire, byte by byte over the
// control range and its edges, wherever in the text the byte stands.

#include <gtest/gtest.h>

#include <string>

#include "http/detail/ControlBytes.h"

namespace quillane {
namespace {

struct ByteCase {
  unsigned char byte;
  bool control;          // HasControlByte(text)
  bool controlWithTabs;  // HasControlByte(text, true): a tab may stand in a header line
};

// Written out row by row rather than computed, so that the table is not the code again.
const ByteCase kBytes[] = {
    {0x00, true, true},   {0x01, true, true},   {0x02, true, true}, {0x03, true, true},
    {0x04, true, true},   {0x05, true, true},   {0x06, true, true}, {0x07, true, true},
    {0x08, true, true},   {0x09, true, false},  {0x0A, true, true}, {0x0B, true, true},
    {0x0C, true, true},   {0x0D, true, true},   {0x0E, true, true}, {0x0F, true, true},
    {0x10, true, true},   {0x11, true, true},   {0x12, true, true}, {0x13, true, true},
    {0x14, true, true},   {0x15, true, true},   {0x16, true, true}, {0x17, true, true},
    {0x18, true, true},   {0x19, true, true},   {0x1A, true, true}, {0x1B, true, true},
    {0x1C, true, true},   {0x1D, true, true},   {0x1E, true, true}, {0x1F, true, true},
    {0x20, false, false}, {0x7E, false, false}, {0x7F, true, true}, {0x80, false, false},
};

TEST(HasControlByte, EveryByteOfTheControlRangeAndItsEdges) {
  for (const ByteCase& c : kBytes) {
    const std::string byte(1, static_cast<char>(c.byte));
    for (const std::string& text : {byte, "a" + byte, byte + "z", "ab" + byte + "yz"}) {
      SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int{c.byte} << " in a text of "
                                      << std::dec << text.size());
      EXPECT_EQ(HasControlByte(text), c.control);
      EXPECT_EQ(HasControlByte(text, true), c.controlWithTabs);
    }
  }
}

TEST(HasControlByte, TextsWithoutAndWithOne) {
  struct Case {
    const char* name;
    std::string text;
    bool control, controlWithTabs;
  };
  const Case cases[] = {
      {"empty", "", false, false},
      {"a header line", "Referer: https://127.0.0.1/a?b=1", false, false},
      {"a header line with a tab", "X-A:\tb", true, false},
      {"printable ASCII", " !~azAZ09", false, false},
      {"code page 936 bytes", "\xD6\xB1\xB2\xA5\x80\xFF", false, false},
      {"a line break after a tab", "a\tb\r\nc", true, true},
      {"a zero byte inside", std::string("a\0b", 3), true, true},
      {"DEL at the end", "abc\x7F", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasControlByte(c.text), c.control);
    EXPECT_EQ(HasControlByte(c.text, true), c.controlWithTabs);
  }
}

}  // namespace
}  // namespace quillane
