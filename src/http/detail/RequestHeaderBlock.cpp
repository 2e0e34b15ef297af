/*
 * Turns the caller's header lines into the block the engines send: the agent is read out of the
 * lines, missing default lines are appended in a fixed order, and the block is then normalised and
 * given its Cookie line.
 */
#include "http/detail/RequestHeaderBlock.h"

#include "http/HeaderCookies.h"
#include "text/TextBetween.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

constexpr std::string_view kCrLf = "\r\n";

}  // namespace

Text AgentFromHeaders(std::string_view extraHeaders) {
  // The search ignores case, so only a block with no User-Agent line in any case falls back to the
  // default agent.
  if (text::Find(extraHeaders, "User-Agent:", 1, true) == -1) return Text(DefaultUserAgent);
  // The appended CR LF lets a User-Agent line that ends the block still be cut between its name
  // and a line end.
  const Text copy = Text(extraHeaders) + Text(kCrLf);
  Text agent = text::TrimBoth(TextBetween(copy, "User-Agent:", kCrLf));
  // The case-sensitive cut misses "user-agent:"; the value after the block's first colon then
  // stands in, and it may run over several lines.
  if (agent.empty()) agent = HeaderValue(extraHeaders);
  return agent;
}

Text CompleteHeaderBlock(std::string_view extraHeaders, std::string_view url, Method method,
                         const HeaderCompletion& completion) {
  Text block(extraHeaders);
  auto complete = [&](std::string_view name, std::string_view line, bool anyCase = false) {
    if (text::Find(block, name, 1, anyCase) != -1) return;
    if (!block.empty() || completion.breakBeforeFirstLine) block += kCrLf;
    block += line;
  };
  complete("Accept:", "Accept: */*");
  complete("Referer:", "Referer: " + Text(url));
  complete("Accept-Language:", "Accept-Language: zh-cn");
  if (completion.userAgentLine) complete("User-Agent:", "User-Agent: " + Text(DefaultUserAgent));
  if (method == Method::Post) {
    complete("Content-Type:", "Content-Type: application/x-www-form-urlencoded",
             completion.contentTypeAnyCase);
  }
  return block;
}

Text FinishHeaderBlock(std::string_view block, std::string_view cookies) {
  Text finished = NormalizeHeaders(block);
  if (!cookies.empty()) {
    finished += kCrLf;
    // A text that already holds "Cookie:" counts as a whole line and is appended without a prefix.
    if (text::Find(cookies, "Cookie:") == -1) finished += "Cookie: ";
    finished += cookies;
  }
  return finished;
}

}  // namespace quillane
