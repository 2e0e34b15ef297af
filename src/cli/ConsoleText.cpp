/*
 * Formats console output: the stderr line prefix, the local wall-clock time, and UTF-8 table cells
 * made from code-page-936 text.
 */
#include "cli/ConsoleText.h"

#include <ctime>

#include "platform/LocalTime.h"
#include "text/CodePage.h"

namespace quillane {

std::ostream& ConsoleLine(std::ostream& err) {
  return err << kConsolePrefix;
}

std::string ClockTime() {
  const std::tm local = platform::LocalTime(std::time(nullptr));
  // Eight characters and the terminator fit within 16 bytes.
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

std::string ConsoleCell(const Text& text) {
  std::string utf8 = GbkToUtf8(text);
  for (char& c : utf8) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  }
  return utf8;
}

}  // namespace quillane
