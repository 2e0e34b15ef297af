#include "http/detail/CurlFailure.h"

#include <string>

namespace quillane {
namespace {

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
            "the response body is larger than " + std::to_string(limits.maxBodyBytes) + " bytes"};
  }
  if (receiver.cancelled) return {FailureKind::Other, "the transfer was cancelled"};
  if (receiver.sinkFailed) return {FailureKind::Other, "the data that arrived could not be kept"};
  if (receiver.idleExpired) {
    return {FailureKind::Timeout,
            "no data arrived for " + DurationText(limits.idleTimeout) + " (the idle limit)"};
  }
  std::string reason =
      receiver.errorText[0] != '\0' ? receiver.errorText : curl_easy_strerror(code);
  if (code == CURLE_OPERATION_TIMEDOUT) reason += " (the connect limit)";
  return {KindOf(code), std::move(reason)};
}

}  // namespace quillane
