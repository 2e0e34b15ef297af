#pragma once

// The program's regular-expression object: one compiled expression and the result of running it
// once over one subject text, with queries about that result. Texts in and out are code page 936;
// matching is done on characters (a double-byte character is one character for ".", classes and
// quantifiers). Nothing here reports an error: a bad pattern or a number out of range gives false,
// 0 or the empty text, and the caller goes on. A start position whose attempt exceeds the
// engine's limits counts as no match there; a run that exceeds its budget ends early and keeps
// the matches it found.

#include <memory>
#include <string_view>

#include "text/Text.h"

namespace quillane {

class RegexMatcher {
 public:
  // An empty matcher: no expression, no result.
  RegexMatcher();

  // The operations keep the order of the matcher's table of operations.
  virtual ~RegexMatcher();

  // A second matcher sharing this one's compiled expression and match results (both are never
  // changed after `Create`), with its own copy of the subject.
  RegexMatcher(const RegexMatcher& other);
  RegexMatcher& operator=(const RegexMatcher& other);
  virtual std::unique_ptr<RegexMatcher> Copy() const;

  // Compiles `pattern` and runs it over `subject`, replacing any earlier result. Defaults: case
  // ignored, "^" and "$" at every line, all non-overlapping matches. With `replaceQuoteToken`
  // every "#引号" in the pattern stands for a double quote. True when the pattern compiled and
  // the whole subject was scanned (also when nothing matched); false when the pattern did not
  // compile, or the run's budget ended it early (the matches found before stay).
  virtual bool Create(std::string_view pattern, std::string_view subject,
                      bool caseSensitive = false, bool multiline = true, bool global = true,
                      bool replaceQuoteToken = false);

  // Takes nothing and does nothing; kept so that the table of operations stays complete.
  virtual void Reserved();

  // The expression of the last `Create` (after the quote token was replaced); "" before any.
  virtual Text GetPattern() const;

  // The subject with the matches replaced (only the first when the last `Create` was not
  // global). `replacement` may use $1..$99, $&, $`, $' and $$. "" when there is no result.
  virtual Text Replace(std::string_view replacement = {}) const;

  // Number of matches; 0 when there is no result.
  virtual int MatchCount() const;

  // Text of match `matchIndex` (counted from 1); "" when there is no such match. When `position`
  // is given it receives the 0-based byte offset of the match in the subject, -1 when none.
  virtual Text MatchText(int matchIndex, int* position = nullptr) const;

  // Text captured by group `groupIndex` (from 1) of match `matchIndex` (from 1); "" when there is
  // no such match or group or the group captured nothing. When `position` is given it receives
  // the 0-based byte offset of the first occurrence of that text in the subject at or after the
  // start of the match (letters compared as the expression compares them), -1 when the text is
  // empty or not found.
  virtual Text SubMatchText(int matchIndex, int groupIndex, int* position = nullptr) const;

  // Number of capturing groups of the expression, read from the first match; 0 when no match.
  virtual int SubMatchCount() const;

 private:
  struct Expression;  // the compiled pattern and its flags
  struct Result;      // the subject in the engine's encoding and the matches found in it
  class Scan;         // one run over the subject

  // Every match of `expression` over `subject` (only the first unless global); null when the
  // subject cannot be converted or the engine cannot be set up.
  static std::shared_ptr<const Result> Run(const Expression& expression, std::string_view subject);

  std::shared_ptr<const Expression> expression_;
  std::shared_ptr<const Result> result_;
  Text subject_;
};

}  // namespace quillane
