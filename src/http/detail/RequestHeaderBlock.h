#pragma once

// How the request engines turn the caller's header lines into the block they send: the agent
// read out of them, the default lines completed, the normalisation and the Cookie line.

#include <string_view>

#include "http/detail/Method.h"
#include "text/Text.h"

namespace quillane {

// The agent both engines send when the header lines name none.
inline constexpr std::string_view DefaultUserAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// Where the two engines complete a block differently.
struct HeaderCompletion {
  bool breakBeforeFirstLine;  // an empty block still gets CR LF before its first default line
  bool userAgentLine;         // a User-Agent line is completed too
  bool contentTypeAnyCase;    // "Content-Type:" is looked for with ASCII case ignored
};

// The first engine: an empty block starts with its Accept line; the agent goes out on its own.
inline constexpr HeaderCompletion kInetCompletion{false, false, true};
// The second engine: every default line begins with CR LF; the agent is a line of the block.
inline constexpr HeaderCompletion kComCompletion{true, true, false};

// The agent for the User-Agent line: the value of a "User-Agent:" line in the block, else
// DefaultUserAgent. It can hold line breaks (see the fallback); the sender cuts them off.
Text AgentFromHeaders(std::string_view extraHeaders);

// Appends, in this order, each default line whose "Name:" the block holds nowhere (each test looks
// at the block as it stands, lines appended before included): Accept, Referer (the address as
// given), Accept-Language, User-Agent where the engine completes it, and for a POST the form
// Content-Type.
Text CompleteHeaderBlock(std::string_view extraHeaders, std::string_view url, Method method,
                         const HeaderCompletion& completion);

// Normalises the block and appends the Cookie line for a non-empty cookie text: the text itself
// when it holds "Cookie:", else "Cookie: " and the text.
Text FinishHeaderBlock(std::string_view block, std::string_view cookies);

}  // namespace quillane
