#pragma once

// The primitive text operations every part of the program relies on. Searches are double-byte
// aware (a match never starts on a trail byte); cuts count plain bytes. None of them fails:
// out-of-range arguments give the empty text, -1 or 0. None depends on the C locale.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "text/Text.h"

namespace quillane::text {

// True when position (0-based byte offset) starts a character, reading the text from its start.
bool IsCharStart(std::string_view text, std::size_t offset);

// Position of the first occurrence at or after `start` that does not begin on a trail byte.
int Find(std::string_view text, std::string_view sought, int start = 1, bool ignoreCase = false);

// Position of the last occurrence lying wholly before `start` (omitted: the whole text).
int FindFromEnd(std::string_view text, std::string_view sought,
                std::optional<int> start = std::nullopt, bool ignoreCase = false);

// The first / last `count` bytes; empty for a count below 1.
Text Left(std::string_view text, int count);
Text Right(std::string_view text, int count);

// `count` bytes from position `start`; empty when start is outside 1..length or count < 1.
Text Middle(std::string_view text, int start, int count);

// Replaces occurrences from `start` on, left to right, without overlap; `maxCount` < 0: all.
Text Replace(std::string_view text, std::string_view sought, std::string_view replacement = {},
             int start = 1, int maxCount = -1, bool caseSensitive = true);

// Pieces between separators; no piece after a final separator; `maxPieces` < 1: unlimited.
std::vector<Text> Split(std::string_view text, std::string_view separator = ",",
                        int maxPieces = -1);

// Without leading and trailing ASCII spaces and full-width spaces (A1 A1).
Text TrimBoth(std::string_view text);

// Without any ASCII space or full-width space.
Text RemoveSpaces(std::string_view text);

// atoi after folding full-width ASCII forms; saturates at the 32-bit limits.
std::int32_t ToInteger(std::string_view text);

// atof after folding full-width ASCII forms, in every locale.
double ToNumber(std::string_view text);

Text IntegerToText(std::int64_t value);

// Truncated toward zero, saturated at the 32-bit limits; NaN gives 0.
std::int32_t RealToInteger(double value);

// printf "%.13g" in the C locale, whatever the process locale is.
Text RealToText(double value);

// The bytes up to the first zero byte.
Text BytesToText(std::string_view bytes);
Bytes TextToBytes(std::string_view text);

// The one-byte text with that code; code 0 (or out of range) gives the empty text.
Text CharFromCode(int code);

// The byte at `position` as a signed value; 0 outside 1..length.
int CharCode(std::string_view text, int position = 1);

// ASCII letters only; double-byte characters stay whole.
Text ToLower(std::string_view text);
Text ToUpper(std::string_view text);

Text BlankText(int count);
Bytes BlankBytes(int count);

}  // namespace quillane::text
