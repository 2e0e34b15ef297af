// Runs the category expression and a few other expressions of the matcher's dialect over
// arbitrary subjects. Nothing may crash or hang; every reported position must lie inside the
// subject, match positions must rise, and no text may hold a zero byte.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "directory/CategoryLoader.h"
#include "script/RegexMatcher.h"
#include "text/Literals.h"

namespace {

using quillane::RegexMatcher;
using quillane::Text;

void Check(bool condition) {
  if (!condition) std::abort();
}

bool HasZero(const Text& text) {
  return text.find('\0') != Text::npos;
}

void Exercise(std::string_view pattern, std::string_view subject, std::uint8_t flags) {
  const bool caseSensitive = flags & 1;
  const bool multiline = !(flags & 2);
  const bool global = !(flags & 4);
  const bool quoteToken = flags & 8;
  RegexMatcher matcher;
  matcher.Create(pattern, subject, caseSensitive, multiline, global, quoteToken);
  const std::size_t length = subject.substr(0, subject.find('\0')).size();
  const int count = matcher.MatchCount();
  Check(count >= 0);
  Check(global || count <= 1);
  const int groups = matcher.SubMatchCount();
  int previous = -1;
  // Only the first matches: a subject of one character per match would make this quadratic.
  for (int i = 0; i <= count + 1 && i <= 64; ++i) {
    int position = -2;
    const Text text = matcher.MatchText(i, &position);
    Check(!HasZero(text));
    if (i < 1 || i > count) {
      Check(text.empty() && position == -1);
      continue;
    }
    Check(position >= 0 && static_cast<std::size_t>(position) <= length);
    Check(position >= previous);
    previous = position;
    for (int g = 0; g <= groups + 1; ++g) {
      int groupPosition = -2;
      const Text group = matcher.SubMatchText(i, g, &groupPosition);
      Check(!HasZero(group));
      Check(groupPosition == -1 ||
            (groupPosition >= position &&
             static_cast<std::size_t>(groupPosition) + group.size() <= length));
    }
  }
  Check(!HasZero(matcher.Replace("[$1|$&|$$|$9]")));
  const std::unique_ptr<RegexMatcher> copy = matcher.Copy();
  Check(copy->MatchCount() == count && copy->GetPattern() == matcher.GetPattern());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t flags = data[0];
  const std::string_view subject(reinterpret_cast<const char*>(data + 1), size - 1);
  static const Text patterns[] = {
      Text(quillane::CategoryPattern()),  // the category loader's own
      "(\\d+)-(\\w*)?",
      "^.*?$",
      "a.*?b|(x)\\s+(y)?",
      quillane::Cp936("([直播]+)(.)?#引号"),
      "x*",
  };
  Exercise(patterns[(flags >> 4) % std::size(patterns)], subject, flags);
  return 0;
}
