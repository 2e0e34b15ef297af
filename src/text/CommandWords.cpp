/*
 * Splits a command line in one left-to-right pass: `word` collects the current word and is pushed
 * when a blank or the end of the input closes it. Quotes and backslashes change only what is
 * appended, never where a word ends, so a'b c'd is the single word "ab cd".
 */
#include "text/CommandWords.h"

namespace quillane {

std::optional<std::vector<std::string>> SplitCommandWords(std::string_view command) {
  std::vector<std::string> words;
  std::string word;
  // Set by any non-blank byte, quotes included, so that '' or "" on its own still gives one empty
  // word.
  bool inWord = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    const char c = command[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == '\\') {
      if (++i >= command.size()) return std::nullopt;
      if (command[i] != '\n') word += command[i];  // a backslash before a line break joins lines
    } else if (c == '\'') {
      const std::size_t close = command.find('\'', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      word.append(command.substr(i + 1, close - i - 1));
      i = close;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i >= command.size()) return std::nullopt;
        const char q = command[i];
        if (q == '"') break;
        // Inside double quotes a backslash escapes only these five characters; before any other
        // character both bytes are kept, so "a\b" gives a\b.
        if (q == '\\' && i + 1 < command.size() &&
            std::string_view("\"\\$`\n").find(command[i + 1]) != std::string_view::npos) {
          ++i;
          if (command[i] != '\n') word += command[i];
        } else {
          word += q;
        }
      }
    } else {
      word += c;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace quillane
