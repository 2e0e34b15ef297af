#include "script/Utf8Subject.h"

#include "text/CodePage.h"
#include "text/Text.h"

namespace quillane {
namespace {

// Bytes of one code page 936 character at p, as the code page converter consumes them: a lead
// byte followed by a possible trail byte (0x40..0xFE) is one character, every other byte stands
// alone (as itself or as "?").
std::size_t Cp936CharLength(const unsigned char* p, const unsigned char* end) {
  if (!text::IsLeadByte(p[0]) || p + 1 >= end) return 1;
  return (p[1] >= 0x40 && p[1] != 0xFF) ? 2 : 1;
}

// Bytes of the UTF-8 sequence that starts with `lead` (the converter writes only valid ones).
std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

}  // namespace

std::optional<Utf8Subject> ToUtf8Subject(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  if (text.size() > kMaxUtf8SubjectBytes) return std::nullopt;
  Utf8Subject subject;
  subject.utf8 = GbkToUtf8(text);
  subject.originalOffset.resize(subject.utf8.size() + 1);

  // The converter writes exactly one UTF-8 sequence per character it reads, so walking both
  // texts one character at a time keeps them in step.
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = begin + text.size();
  const auto* p = begin;
  std::size_t k = 0;
  while (p < end && k < subject.utf8.size()) {
    const std::size_t length = Utf8SequenceLength(static_cast<unsigned char>(subject.utf8[k]));
    for (std::size_t i = 0; i < length && k < subject.utf8.size(); ++i)
      subject.originalOffset[k++] = static_cast<std::uint32_t>(p - begin);
    p += Cp936CharLength(p, end);
  }
  subject.originalOffset[subject.utf8.size()] = static_cast<std::uint32_t>(text.size());
  return subject;
}

}  // namespace quillane
