/*
 * Builds the request header block from the caller's lines: it reads the agent out of them, adds
 * the default lines they lack, normalises the block and appends the Cookie line.
 */
#include "http/RequestHeaderBlock.h"

#include "http/HeaderCookies.h"
#include "http/InetFetch.h"
#include "text/TextBetween.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

constexpr std::string_view kCrLf = "\r\n";

}  // namespace

Text AgentFromHeaders(std::string_view extraHeaders) {
  if (text::Find(extraHeaders, "User-Agent:", 1, true) == -1) return Text(DefaultUserAgent);
  // The added CR LF gives a User-Agent line at the very end of the block an end marker for the
  // cut.
  const Text copy = Text(extraHeaders) + Text(kCrLf);
  Text agent = text::TrimBoth(TextBetween(copy, "User-Agent:", kCrLf));
  // The case-sensitive cut misses "user-agent:"; the value after the block's first colon then
  // stands in, and it may run over several lines.
  if (agent.empty()) agent = HeaderValue(extraHeaders);
  return agent;
}

Text CompleteHeaderBlock(std::string_view extraHeaders, std::string_view url, int methodIndex) {
  Text block(extraHeaders);
  if (block.empty()) block = "Accept: */*";
  if (text::Find(block, "Accept:") == -1) block += "\r\nAccept: */*";
  if (text::Find(block, "Referer:") == -1) block += "\r\nReferer: " + Text(url);
  if (text::Find(block, "Accept-Language:") == -1) block += "\r\nAccept-Language: zh-cn";
  if (methodIndex == 1 && text::Find(block, "Content-Type:", 1, true) == -1) {
    block += "\r\nContent-Type: application/x-www-form-urlencoded";
  }
  return block;
}

Text FinishHeaderBlock(std::string_view block, std::string_view cookies) {
  Text finished = NormalizeHeaders(block);
  if (!cookies.empty()) {
    finished += kCrLf;
    if (text::Find(cookies, "Cookie:") == -1) finished += "Cookie: ";
    finished += cookies;
  }
  return finished;
}

}  // namespace quillane
