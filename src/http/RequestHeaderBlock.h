#pragma once

// How the request engine turns the caller's header lines into the block it sends: the agent it
// reads out of them, the default lines it completes, the normalisation and the Cookie line.

#include <string_view>

#include "text/Text.h"

namespace quillane {

// The agent for the User-Agent line: the value of a "User-Agent:" line in the block, else
// DefaultUserAgent. It can hold line breaks (see the fallback); the sender cuts them off.
Text AgentFromHeaders(std::string_view extraHeaders);

// Adds the default lines the block lacks: Accept, Referer (the address as given),
// Accept-Language, and for a POST the form Content-Type.
Text CompleteHeaderBlock(std::string_view extraHeaders, std::string_view url, int methodIndex);

// Normalises the block and appends the Cookie line for a non-empty cookie text: the text itself
// when it holds "Cookie:", else "Cookie: " and the text.
Text FinishHeaderBlock(std::string_view block, std::string_view cookies);

}  // namespace quillane
