#pragma once

// The script language's tokens that literals and paths are made of: white space and comments,
// identifier names, string literals and numeric literals. Each scanner starts at `p`, moves it
// past what it read and returns false for malformed input (p is then unspecified).

#include "script/JsonValue.h"

namespace quillane::json {

using Cursor = const char16_t*;

bool IsLineTerminator(char16_t c);
// White space and line terminators of the script language.
bool IsScriptSpace(char16_t c);
bool IsIdentifierStart(char16_t c);
bool IsIdentifierPart(char16_t c);

// Skips white space, line terminators and comments. False for a comment left open.
bool SkipSpaceAndComments(Cursor& p, Cursor end);

// An identifier name (reserved words included); \uXXXX escapes are decoded. Sets `hadEscape`.
bool ScanIdentifierName(Cursor& p, Cursor end, String& name, bool& hadEscape);

// A string literal in single or double quotes at p, with every escape of the script language
// (legacy octal ones included) decoded. Raw control characters other than CR and LF are kept.
bool ScanStringLiteral(Cursor& p, Cursor end, String& text);

// An unsigned numeric literal: decimal, 0x hexadecimal, or legacy octal (012 is 10). It must not
// run into an identifier or another digit.
bool ScanNumericLiteral(Cursor& p, Cursor end, double& value);

}  // namespace quillane::json
