#include "http/ComFetch.h"

#include <memory>
#include <utility>

#include "http/HeaderCookies.h"
#include "http/Url.h"
#include "http/detail/ComClientAccess.h"
#include "http/detail/ComRequestHeaders.h"
#include "http/detail/ComTimeouts.h"
#include "http/detail/ComUrl.h"
#include "http/detail/HttpTransfer.h"
#include "http/detail/RequestHeaderBlock.h"
#include "http/detail/StatusCode.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

// The header lines of a raw block without its status line (the block's lines end in CR LF).
Text HeaderLinesWithoutStatusLine(std::string_view headers) {
  const std::size_t end = headers.find("\r\n");
  return end == std::string_view::npos ? Text() : Text(headers.substr(end + 2));
}

// The header lines the request carries, in the order the request object would send them. The
// Cookie value is taken out: libcurl sends it in its own Cookie line beside the client's jar.
RequestHeaderStore SetHeaders(const ComRequest& request, std::string_view block) {
  RequestHeaderStore store;
  if (request.cookies) store.Set("Cookie", *request.cookies);
  for (const auto& [name, value] : HeaderSettings(block))
    store.Set(name, value);
  return store;
}

}  // namespace

ComResult ComFetch(const ComRequest& request, const ConnectionSettings& settings) {
  ComResult result;
  result.cookies = request.cookies;
  result.extraHeaders = request.extraHeaders;

  const Method method = MethodOf(request.method);
  std::unique_ptr<ComClient> ownClient;
  ComClient* client = request.requestObject;
  if (client == nullptr) {
    ownClient = std::make_unique<ComClient>();
    client = ownClient.get();
  }
  // No request object: nothing is sent and nothing is written.
  if (!client->Valid()) {
    result.failure = FetchFailure{FailureKind::Other, "the request object could not be made"};
    return result;
  }

  TransferPlan plan;
  plan.useProcessCookies = false;
  plan.clientShare = ComClientAccess::Share(*client);
  plan.method = method;
  plan.followRedirects = !request.noRedirect;
  plan.checkCertificates = !request.ignoreCertificateErrors;

  plan.caFile = settings.caFile;
  plan.limits = settings.limits;
  const ComTimeouts timeouts = ComTimeoutsFor(request.timeoutSeconds);
  plan.limits.connectTimeout = timeouts.connect;
  plan.limits.idleTimeout = timeouts.transfer;

  plan.proxy = request.proxy;
  plan.proxyForEveryScheme = true;
  if (!request.proxy.empty() && !request.proxyUser.empty() &&
      request.proxyAuthMode.value_or(1) == 1) {
    plan.proxyUser = request.proxyUser;
    plan.proxyPassword = request.proxyPassword;
  }

  const std::optional<ComAddress> address = ParseComAddress(request.url);

  Text block = request.completeHeaders.value_or(true)
                   ? CompleteHeaderBlock(request.extraHeaders, request.url, method, kComCompletion)
                   : request.extraHeaders;
  block = NormalizeHeaders(block);
  result.extraHeaders = block;

  RequestHeaderStore headers = SetHeaders(request, block);
  if (const Text* cookie = headers.Find("Cookie")) {
    plan.cookieLine = *cookie;
    headers.Remove("Cookie");
  }
  plan.headerBlock = headers.Block();
  plan.body = request.postBytes.empty() ? Bytes(request.postText) : request.postBytes;

  // An address the request object rejects sends nothing; the outputs are those of no response.
  if (address) {
    plan.secure = address->secure;
    plan.host = address->host;
    plan.port = address->port;
    plan.target = address->target;
    TransferOutcome outcome = RunTransfer(plan);
    result.completed = outcome.completed;
    result.body = std::move(outcome.body);
    result.status = StatusCodeOf(outcome.responseHeaders);
    result.responseHeaders = HeaderLinesWithoutStatusLine(outcome.responseHeaders);
    result.failure = std::move(outcome.failure);
  } else {
    result.failure = FetchFailure{FailureKind::BadInput, "the address is no http or https URL"};
  }

  TakeResponseCookies(result.responseHeaders, request.cookies, request.mergeCookies.value_or(true),
                      result.responseCookies, result.cookies);
  return result;
}

ComResult ComFetch(std::string_view url, const ConnectionSettings& settings) {
  ComRequest request;
  request.url = Text(url);
  return ComFetch(request, settings);
}

}  // namespace quillane
