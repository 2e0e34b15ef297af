#include <array>
#include <streambuf>
#include <string>

#include "platform/Console.h"
#include "platform/WideText.h"

namespace quillane::platform {
namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// How many bytes at the end of `bytes` begin a UTF-8 sequence that is not complete yet: they
// wait for the next write, so that a character is never split between two WriteConsoleW calls.
std::size_t IncompleteTail(std::string_view bytes) {
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// A stream buffer over one standard handle, which it writes with WriteConsoleW on a console and
// with WriteFile elsewhere (no C runtime between: it would turn "\n" into "\r\n").
class StandardHandleBuffer : public std::streambuf {
 public:
  explicit StandardHandleBuffer(DWORD which) : which_(which) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }
  // What is left goes out as it is, an incomplete character too.
  ~StandardHandleBuffer() override {
    Write(std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())));
  }
  StandardHandleBuffer(const StandardHandleBuffer&) = delete;
  StandardHandleBuffer& operator=(const StandardHandleBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  // Writes what is buffered but an incomplete character at its end; false when writing fails.
  bool Drain() {
    const std::string_view pending(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    const std::size_t tail = IncompleteTail(pending);
    const bool written = Write(pending.substr(0, pending.size() - tail));
    std::string kept(pending.substr(pending.size() - tail));
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    for (const char c : kept)
      sputc(c);
    return written;
  }

  bool Write(std::string_view bytes) {
    if (bytes.empty()) return true;
    const HANDLE handle = GetStdHandle(which_);
    if (IsConsole(handle)) {
      const std::wstring wide = Widen(bytes);
      DWORD done = 0;
      return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
    }
    while (!bytes.empty()) {
      DWORD done = 0;
      if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) ||
          done == 0) {
        return false;
      }
      bytes.remove_prefix(done);
    }
    return true;
  }

  DWORD which_;
  std::array<char, 4096> buffer_{};
};

}  // namespace

bool StderrIsTerminal() {
  const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (!IsConsole(handle) || !GetConsoleMode(handle, &mode)) return false;
  // What is redrawn in place (the watch board) moves the cursor with escape sequences, which a
  // console reads only when told to (Windows 10 on); one that cannot is written to as a file is.
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

std::ostream& ConsoleOut() {
  static StandardHandleBuffer buffer(STD_OUTPUT_HANDLE);
  static std::ostream stream(&buffer);
  return stream;
}

std::ostream& ConsoleErr() {
  static StandardHandleBuffer buffer(STD_ERROR_HANDLE);
  static std::ostream stream(&buffer);
  stream.setf(std::ios::unitbuf);
  return stream;
}

}  // namespace quillane::platform
