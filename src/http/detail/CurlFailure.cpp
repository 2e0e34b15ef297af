#include "http/detail/CurlFailure.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace quillane {
namespace {

// libcurl's own limits on what it keeps of a header: one line, and the whole block.
constexpr std::uint64_t kLibcurlHeaderLineBytes = 100 * 1024;
constexpr std::uint64_t kLibcurlHeaderBlockBytes = 300 * 1024;
constexpr std::string_view kLibcurlBlockRefusal = "Too large response headers";

FailureKind KindOf(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return FailureKind::Unresolved;
    case CURLE_COULDNT_CONNECT:
      return FailureKind::Refused;
    case CURLE_OPERATION_TIMEDOUT:
      return FailureKind::Timeout;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      return FailureKind::Tls;
    case CURLE_FILESIZE_EXCEEDED:
      return FailureKind::TooLarge;
    default:
      return FailureKind::Other;
  }
}

// What happened, in the program's words, for a code that no limit of the engine explains.
std::string_view WhatHappened(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "the host name does not resolve";
    case CURLE_COULDNT_RESOLVE_PROXY:
      return "the proxy's host name does not resolve";
    case CURLE_COULDNT_CONNECT:
      return "no connection could be made";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return "the server's certificate is not trusted";
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
      return "the CA file cannot be used";
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      return "the TLS handshake failed";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      return "the connection broke off";
    case CURLE_PARTIAL_FILE:
      return "the response ended before its body was whole";
    case CURLE_GOT_NOTHING:
      return "the server closed the connection without an answer";
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "the answer is not HTTP";
    case CURLE_OUT_OF_MEMORY:
      return "the program ran out of memory";
    default:
      return "the exchange failed";
  }
}

// The header limit libcurl applied itself, if it was one that ended the request: it refuses a
// line past its own line limit with CURLE_OUT_OF_MEMORY and no words of its own, and a block past
// its own total in words that name it, while the response's header is coming (the request went
// out, and no header block has ended).
std::optional<std::uint64_t> LibcurlHeaderLimit(CURLcode code, const HopReceiver& receiver) {
  long sent = 0;
  if (receiver.handle == nullptr ||
      curl_easy_getinfo(receiver.handle, CURLINFO_REQUEST_SIZE, &sent) != CURLE_OK || sent <= 0 ||
      receiver.headerEnded) {
    return std::nullopt;
  }
  if (code == CURLE_OUT_OF_MEMORY && receiver.errorText[0] == '\0') return kLibcurlHeaderLineBytes;
  if (std::string_view(receiver.errorText).starts_with(kLibcurlBlockRefusal))
    return kLibcurlHeaderBlockBytes;
  return std::nullopt;
}

std::string HeaderTooLarge(std::uint64_t limit) {
  return "the response's header is larger than " + std::to_string(limit) + " bytes";
}

}  // namespace

std::string DurationText(std::chrono::milliseconds span) {
  const auto ms = span.count();
  if (ms < 1000) return std::to_string(ms) + " ms";
  std::string text = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.back() == '0')
      fraction.pop_back();
    text += "." + fraction;
  }
  return text + " s";
}

FetchFailure PerformFailure(CURLcode code, const HopReceiver& receiver,
                            const TransferLimits& limits) {
  if (receiver.bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    return {FailureKind::TooLarge,
            "the response's body is larger than " + std::to_string(limits.maxBodyBytes) + " bytes"};
  }
  if (receiver.headerTooLarge)
    return {FailureKind::TooLarge, HeaderTooLarge(limits.maxHeaderBytes)};
  // The header is then larger than the lower of the two limits: this one's too.
  if (const auto libcurls = LibcurlHeaderLimit(code, receiver)) {
    return {FailureKind::TooLarge, HeaderTooLarge(std::min(*libcurls, limits.maxHeaderBytes))};
  }
  if (receiver.cancelled) return {FailureKind::Other, "the transfer was cancelled"};
  if (receiver.sinkFailed) return {FailureKind::Other, "the data that arrived could not be kept"};
  if (receiver.idleExpired) {
    return {FailureKind::Timeout,
            "no data arrived for " + DurationText(limits.idleTimeout) + " (the idle limit)"};
  }
  if (code == CURLE_OPERATION_TIMEDOUT) {
    return {FailureKind::Timeout, "no connection stood within " +
                                      DurationText(limits.connectTimeout) + " (the connect limit)"};
  }
  std::string reason(WhatHappened(code));
  const std::string_view detail =
      receiver.errorText[0] != '\0' ? receiver.errorText : curl_easy_strerror(code);
  if (code != CURLE_OUT_OF_MEMORY && code != CURLE_GOT_NOTHING) {
    reason += " (";
    reason += detail;
    reason += ")";
  }
  return {KindOf(code), std::move(reason)};
}

}  // namespace quillane
