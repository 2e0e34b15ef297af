#include "script/RegexMatcher.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdint>
#include <vector>

#include "script/Utf8Subject.h"
#include "text/CodePage.h"
#include "text/Literals.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

// Limits of one run, so that a pathological pattern or subject ends quickly instead of blocking
// the window, and a page that is sound but for some entries still gives the entries that are.
//
// One start position may take kStartMatchLimit steps (PCRE2 applies its match limit per start
// position); an attempt that reaches it, or the depth or heap limit, counts as no match there
// and the scan goes on past it. A sound category entry needs about one step per byte (a few
// hundred), so the limit leaves room for entries some 30 times longer than real ones while a
// near-match that backtracks over a whole line fails in well under a millisecond. The scan as a
// whole may pass kMaxFailedStarts such starts; then it ends, keeping the matches found so far.
// The interpreter, which the JIT compiler may decline, also counts its steps over the whole run
// (through automatic callouts) against kInterpreterStepBudget.
constexpr std::uint32_t kStartMatchLimit = 10'000;
constexpr int kMaxFailedStarts = 3'000;
// How many starts in a row the scan tries one at a time after a limit before it hands the search
// back to the engine, which skips to likely starts much faster.
constexpr std::size_t kWalkWindow = 4'096;
constexpr std::uint32_t kDepthLimit = 100'000;
constexpr std::uint32_t kHeapLimitKib = 64 * 1024;
constexpr std::size_t kJitStackStart = 64 * 1024;
constexpr std::size_t kJitStackMax = 8 * 1024 * 1024;
constexpr std::uint64_t kInterpreterStepBudget = 20'000'000;
// The stored group offsets of all matches (eight bytes each), and the size of a replacement
// result in UTF-8: "$`" in a replacement copies the subject once per match.
constexpr std::size_t kMaxStoredOffsets = std::size_t{8} << 20;
constexpr std::size_t kMaxReplaceBytes = std::size_t{64} << 20;

struct CodeDeleter {
  void operator()(pcre2_code* p) const { pcre2_code_free(p); }
};
struct CompileContextDeleter {
  void operator()(pcre2_compile_context* p) const { pcre2_compile_context_free(p); }
};
struct MatchContextDeleter {
  void operator()(pcre2_match_context* p) const { pcre2_match_context_free(p); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* p) const { pcre2_match_data_free(p); }
};
struct JitStackDeleter {
  void operator()(pcre2_jit_stack* p) const { pcre2_jit_stack_free(p); }
};

std::size_t Utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// Counts the interpreter's steps over a whole run; past the budget the search is abandoned.
int CountStep(pcre2_callout_block*, void* data) {
  auto* steps = static_cast<std::uint64_t*>(data);
  return ++*steps > kInterpreterStepBudget ? PCRE2_ERROR_CALLOUT : 0;
}

}  // namespace

struct RegexMatcher::Expression {
  Text pattern;  // as handed to the engine, in code page 936
  std::unique_ptr<pcre2_code, CodeDeleter> code;
  bool ignoreCase = true;
  bool global = true;
  bool jit = false;
  std::uint32_t groupCount = 0;
};

struct RegexMatcher::Result {
  Utf8Subject subject;
  std::size_t slots = 2;             // offsets per match: start and end of the match and groups
  std::vector<std::size_t> offsets;  // UTF-8 offsets; PCRE2_UNSET for a group that took no part
  bool complete = true;              // the whole subject was scanned

  std::size_t Count() const { return offsets.size() / slots; }
  const std::size_t* Match(std::size_t index) const { return offsets.data() + index * slots; }
};

namespace {

// Compiles `pattern` (code page 936) in UTF mode with the matcher's dialect; no code when the
// pattern is not a valid expression.
std::unique_ptr<pcre2_code, CodeDeleter> Compile(const Text& pattern, bool ignoreCase,
                                                 bool multiline, bool autoCallout) {
  std::unique_ptr<pcre2_compile_context, CompileContextDeleter> context(
      pcre2_compile_context_create(nullptr));
  if (!context) return nullptr;
  // CR, LF and CR LF end a line: "." matches neither CR nor LF, and "^"/"$" see all three.
  pcre2_set_newline(context.get(), PCRE2_NEWLINE_ANYCRLF);
  // \uHHHH and \xHH as the RegExp dialect writes them; no \C, which could split a character.
  std::uint32_t options = PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_NEVER_BACKSLASH_C;
  if (ignoreCase) options |= PCRE2_CASELESS;
  // Without multiline "$" matches only at the very end, not before a final line break.
  options |= multiline ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY;
  if (autoCallout) options |= PCRE2_AUTO_CALLOUT;
  const std::string utf8 = GbkToUtf8(pattern);
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  return std::unique_ptr<pcre2_code, CodeDeleter>(
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.data()), utf8.size(), options, &error,
                    &errorOffset, context.get()));
}

}  // namespace

namespace {

// A start position whose attempt reached a limit: no match there.
bool IsStartLimit(int rc) {
  return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT ||
         rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_JIT_STACKLIMIT;
}

}  // namespace

// One run of an expression over a subject: every match from left to right, past the start
// positions whose attempt reached a limit, until the subject or the scan's budget ends.
class RegexMatcher::Scan {
 public:
  Scan(const Expression& expression, Result& result, pcre2_match_context* context,
       pcre2_match_data* data)
      : expression_(expression),
        result_(result),
        context_(context),
        data_(data),
        text_(reinterpret_cast<PCRE2_SPTR>(result.subject.utf8.data())),
        length_(result.subject.utf8.size()) {}

  // True when the whole subject was scanned; false when the budget or a hard limit ended the
  // scan early (the matches found so far stay).
  //
  // The engine's own search finds the next match fast, but when it reports a limit it does not
  // say at which start. From there the scan tries one start at a time, anchored, and skips each
  // start that reaches the limit; it goes back to the engine's search after a match, or after
  // kWalkWindow starts in a row that failed within the limit.
  bool Run() {
    std::size_t offset = 0;
    bool walking = false;
    std::size_t walked = 0;
    for (;;) {
      if (walking && offset >= length_) return true;
      const int rc = Match(offset, walking ? PCRE2_ANCHORED : 0);
      if (IsStartLimit(rc)) {
        if (!walking) {
          walking = true;  // the same offset again, one start at a time
          walked = 0;
          continue;
        }
        if (++failedStarts_ > kMaxFailedStarts) return false;
        offset = NextCharacter(offset);
        walked = 0;
        continue;
      }
      if (rc == PCRE2_ERROR_NOMATCH) {
        if (!walking) return true;
        offset = NextCharacter(offset);
        if (++walked >= kWalkWindow) walking = false;
        continue;
      }
      if (rc <= 0) return false;  // the step budget, or the engine out of memory
      if (!Store(rc, offset)) return false;
      if (!expression_.global) return true;
      walking = false;
      const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_);
      if (ovector[1] > ovector[0]) {
        offset = ovector[1];
      } else {
        // After an empty match the next search starts one character further on.
        if (ovector[1] >= length_) return true;
        offset = NextCharacter(ovector[1]);
      }
    }
  }

 private:
  int Match(std::size_t offset, std::uint32_t options) {
    // The first search checks the UTF-8 once; it is ours and valid.
    if (checked_) options |= PCRE2_NO_UTF_CHECK;
    checked_ = true;
    return pcre2_match(expression_.code.get(), text_, length_, offset, options, data_, context_);
  }

  std::size_t NextCharacter(std::size_t at) const { return at + Utf8SequenceLength(text_[at]); }

  // Keeps the offsets of the match just found; false when there is no room for them.
  bool Store(int rc, std::size_t offset) {
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_);
    if (ovector[0] > ovector[1] || ovector[1] < offset) return false;  // never expected
    if (result_.offsets.size() + result_.slots > kMaxStoredOffsets) return false;
    for (std::size_t i = 0; i < result_.slots; ++i)
      result_.offsets.push_back(i < 2 * static_cast<std::size_t>(rc) ? ovector[i] : PCRE2_UNSET);
    return true;
  }

  const Expression& expression_;
  Result& result_;
  pcre2_match_context* context_;
  pcre2_match_data* data_;
  PCRE2_SPTR text_;
  std::size_t length_;
  bool checked_ = false;
  int failedStarts_ = 0;
};

RegexMatcher::RegexMatcher() = default;
RegexMatcher::~RegexMatcher() = default;
RegexMatcher::RegexMatcher(const RegexMatcher& other) = default;
RegexMatcher& RegexMatcher::operator=(const RegexMatcher& other) = default;

std::unique_ptr<RegexMatcher> RegexMatcher::Copy() const {
  return std::make_unique<RegexMatcher>(*this);
}

bool RegexMatcher::Create(std::string_view pattern, std::string_view subject, bool caseSensitive,
                          bool multiline, bool global, bool replaceQuoteToken) {
  expression_.reset();
  result_.reset();
  subject_ = text::BytesToText(subject);

  auto expression = std::make_shared<Expression>();
  expression->pattern = text::BytesToText(pattern);
  if (replaceQuoteToken)
    expression->pattern = text::Replace(expression->pattern, QuoteToken(), "\"");
  expression->ignoreCase = !caseSensitive;
  expression->global = global;
  expression->code = Compile(expression->pattern, expression->ignoreCase, multiline, false);
  if (expression->code) {
    expression->jit = pcre2_jit_compile(expression->code.get(), PCRE2_JIT_COMPLETE) == 0;
    // Without JIT code, matching runs in the interpreter; counted steps bound its whole run.
    if (!expression->jit)
      expression->code = Compile(expression->pattern, expression->ignoreCase, multiline, true);
  }
  if (expression->code)
    pcre2_pattern_info(expression->code.get(), PCRE2_INFO_CAPTURECOUNT, &expression->groupCount);
  expression_ = expression;
  if (!expression->code) return false;
  result_ = Run(*expression, subject_);
  return result_ != nullptr && result_->complete;
}

std::shared_ptr<const RegexMatcher::Result> RegexMatcher::Run(const Expression& expression,
                                                              std::string_view subject) {
  std::optional<Utf8Subject> converted = ToUtf8Subject(subject);
  if (!converted) return nullptr;
  auto result = std::make_shared<Result>();
  result->subject = std::move(*converted);
  result->slots = 2 * (std::size_t{expression.groupCount} + 1);

  std::unique_ptr<pcre2_match_context, MatchContextDeleter> context(
      pcre2_match_context_create(nullptr));
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(
      pcre2_match_data_create_from_pattern(expression.code.get(), nullptr));
  if (!context || !data) return nullptr;
  pcre2_set_match_limit(context.get(), kStartMatchLimit);
  pcre2_set_depth_limit(context.get(), kDepthLimit);
  pcre2_set_heap_limit(context.get(), kHeapLimitKib);
  std::unique_ptr<pcre2_jit_stack, JitStackDeleter> jitStack;
  if (expression.jit) {
    jitStack.reset(pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr));
    if (!jitStack) return nullptr;
    pcre2_jit_stack_assign(context.get(), nullptr, jitStack.get());
  }
  std::uint64_t steps = 0;
  if (!expression.jit) pcre2_set_callout(context.get(), CountStep, &steps);

  Scan scan{expression, *result, context.get(), data.get()};
  result->complete = scan.Run();
  return result;
}

void RegexMatcher::Reserved() {}

Text RegexMatcher::GetPattern() const {
  return expression_ ? expression_->pattern : Text{};
}

int RegexMatcher::MatchCount() const {
  return result_ ? static_cast<int>(result_->Count()) : 0;
}

Text RegexMatcher::MatchText(int matchIndex, int* position) const {
  if (position) *position = -1;
  if (!result_ || matchIndex < 1 || static_cast<std::size_t>(matchIndex) > result_->Count())
    return {};
  const std::size_t* match = result_->Match(static_cast<std::size_t>(matchIndex) - 1);
  if (position) *position = static_cast<int>(result_->subject.OriginalOffset(match[0]));
  return Utf8ToGbk(std::string_view(result_->subject.utf8).substr(match[0], match[1] - match[0]));
}

Text RegexMatcher::SubMatchText(int matchIndex, int groupIndex, int* position) const {
  if (position) *position = -1;
  if (!result_ || matchIndex < 1 || static_cast<std::size_t>(matchIndex) > result_->Count() ||
      groupIndex < 1 || static_cast<std::uint32_t>(groupIndex) > expression_->groupCount)
    return {};
  const std::size_t* match = result_->Match(static_cast<std::size_t>(matchIndex) - 1);
  const std::size_t groupStart = match[2 * groupIndex];
  const std::size_t groupEnd = match[2 * groupIndex + 1];
  if (groupStart == PCRE2_UNSET || groupEnd < groupStart) return {};
  Text captured =
      Utf8ToGbk(std::string_view(result_->subject.utf8).substr(groupStart, groupEnd - groupStart));
  if (position && !captured.empty()) {
    // The group's text searched for from the start of the whole match, not the group's own
    // offset: the first occurrence may lie before it ("a(a)" over "aa" gives 0).
    const auto matchStart = static_cast<int>(result_->subject.OriginalOffset(match[0]));
    const int found = text::Find(subject_, captured, matchStart + 1, expression_->ignoreCase);
    *position = found < 0 ? -1 : found - 1;
  }
  return captured;
}

int RegexMatcher::SubMatchCount() const {
  return result_ && result_->Count() > 0 ? static_cast<int>(expression_->groupCount) : 0;
}

Text RegexMatcher::Replace(std::string_view replacement) const {
  if (!result_) return {};
  const std::string_view subject = result_->subject.utf8;
  const std::string pattern = GbkToUtf8(replacement);
  const std::size_t groupCount = expression_->groupCount;
  std::string out;
  std::size_t copied = 0;  // the subject is copied up to here
  for (std::size_t m = 0; m < result_->Count(); ++m) {
    const std::size_t* match = result_->Match(m);
    out.append(subject.substr(copied, match[0] - copied));
    auto group = [&](std::size_t g) {
      const std::size_t start = match[2 * g];
      const std::size_t end = match[2 * g + 1];
      if (start != PCRE2_UNSET && end >= start) out.append(subject.substr(start, end - start));
    };
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      if (out.size() > kMaxReplaceBytes) return {};
      const char c = pattern[i];
      const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
      const auto digit = [](char d) { return d >= '0' && d <= '9' ? d - '0' : -1; };
      if (c != '$') {
        out.push_back(c);
      } else if (next == '$') {
        out.push_back('$');
        ++i;
      } else if (next == '&') {
        group(0);
        ++i;
      } else if (next == '`') {
        out.append(subject.substr(0, match[0]));
        ++i;
      } else if (next == '\'') {
        out.append(subject.substr(match[1]));
        ++i;
      } else if (const int d1 = digit(next); d1 >= 0) {
        // Two digits name a group when that group exists, else one digit does; otherwise the
        // "$" stands for itself.
        const int d2 = i + 2 < pattern.size() ? digit(pattern[i + 2]) : -1;
        const int two = d2 >= 0 ? d1 * 10 + d2 : -1;
        if (two >= 1 && static_cast<std::size_t>(two) <= groupCount) {
          group(static_cast<std::size_t>(two));
          i += 2;
        } else if (d1 >= 1 && static_cast<std::size_t>(d1) <= groupCount) {
          group(static_cast<std::size_t>(d1));
          ++i;
        } else {
          out.push_back('$');
        }
      } else {
        out.push_back('$');
      }
    }
    copied = match[1];
  }
  out.append(subject.substr(copied));
  if (out.size() > kMaxReplaceBytes) return {};
  return Utf8ToGbk(out);
}

}  // namespace quillane
