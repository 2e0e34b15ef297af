/*
 * Runs one blocking exchange of the first engine. It checks the address, splits it into a transfer
 * plan, builds the header block it sends, hands the plan to RunTransfer, then copies the outcome
 * and the response cookies into an InetResult. The in/out values start as the request's own, so an
 * exchange refused before sending still gives them back unchanged. The address-only form wraps the
 * address in a default request.
 */
#include "http/InetFetch.h"

#include "http/HeaderCookies.h"
#include "http/Url.h"
#include "http/detail/ControlBytes.h"
#include "http/detail/CurlCookieStore.h"
#include "http/detail/HttpTransfer.h"
#include "http/detail/RequestHeaderBlock.h"

namespace quillane {

InetResult InetFetch(const InetRequest& request, const ConnectionSettings& settings) {
  InetResult result;
  result.cookies = request.cookies;
  result.extraHeaders = request.extraHeaders;
  result.postBytes = request.postBytes;
  // An address with a control byte would end the request line or start a header line: it is
  // not opened, nothing is sent and nothing is rewritten.
  if (HasControlByte(request.url)) {
    result.failure = FetchFailure{FailureKind::BadInput, "the address holds a control byte"};
    return result;
  }

  const Method method = MethodOf(request.method);
  const Text cookies = request.cookies.value_or(Text());
  TransferPlan plan;
  plan.secure = IsSecureAddress(request.url);
  plan.host = UrlHost(request.url);
  plan.port = UrlPort(request.url);
  plan.target = UrlPath(request.url);
  plan.method = method;
  plan.agent = AgentFromHeaders(request.extraHeaders);
  plan.proxy = request.proxy;
  plan.useProcessCookies = !request.cookies.has_value();
  plan.followRedirects = !request.noRedirect;
  plan.limits = settings.limits;
  plan.caFile = settings.caFile;

  // Completion runs unless the caller set completeHeaders to false. The block handed back in
  // extraHeaders is the finished one, with the Cookie line included.
  Text block = request.completeHeaders.value_or(true)
                   ? CompleteHeaderBlock(request.extraHeaders, request.url, method, kInetCompletion)
                   : request.extraHeaders;
  block = FinishHeaderBlock(block, cookies);
  result.extraHeaders = block;
  plan.headerBlock = std::move(block);

  // A GET sends no body and leaves postBytes as the caller gave them. Other methods send
  // postBytes, or postText when postBytes are empty.
  if (method != Method::Get) {
    if (result.postBytes.empty()) result.postBytes = request.postText;
    plan.body = result.postBytes;
  }

  TransferOutcome outcome = RunTransfer(plan);
  result.completed = outcome.completed;
  result.body = std::move(outcome.body);
  result.responseHeaders = std::move(outcome.responseHeaders);
  result.failure = std::move(outcome.failure);
  TakeResponseCookies(result.responseHeaders, request.cookies, request.mergeCookies.value_or(true),
                      result.responseCookies, result.cookies);
  return result;
}

InetResult InetFetch(std::string_view url, const ConnectionSettings& settings) {
  InetRequest request;
  request.url = Text(url);
  return InetFetch(request, settings);
}

void ForgetStoredCookiesAndConnections() {
  ResetProcessCookieStore();
}

}  // namespace quillane
