#pragma once

#include <cstddef>

namespace quillane::json {

// Containers nested deeper than this are refused: Parse gives false, a change that would nest
// deeper does nothing. Keeps every recursive walk of a document far from the end of the stack.
inline constexpr int kMaxNestingDepth = 512;

// Parse refuses longer texts (false). A player configuration is about 200 KB; the limit bounds
// the memory a document built from the network can take (a few dozen bytes per input byte).
inline constexpr std::size_t kMaxTextBytes = 4u << 20;
inline constexpr std::size_t kMaxTextMiB = kMaxTextBytes >> 20;  // as the reasons name it

// An assignment to an array index at or beyond this does nothing: it would otherwise fill the
// array with that many holes, which the writer would then write out as null.
inline constexpr std::size_t kMaxArrayIndex = 1u << 20;

}  // namespace quillane::json

namespace quillane {

// Why a JSON text was not read: the limit it passed, or that it holds no value.
enum class JsonParseProblem {
  None,     // it was read
  NoValue,  // the text is no literal, or holds none, or holds null or undefined
  TooLong,  // the text is longer than json::kMaxTextBytes
  TooDeep,  // containers nest deeper than json::kMaxNestingDepth
};

}  // namespace quillane
