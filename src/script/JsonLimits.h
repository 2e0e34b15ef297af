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
