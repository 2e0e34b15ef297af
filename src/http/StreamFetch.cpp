/*
 * Runs a streamed GET. The plan carries the default agent, a completed header block with no Cookie
 * line and the caller's writer as the body sink; the outcome is reduced to ended, stopped and
 * failure.
 */
#include "http/StreamFetch.h"

#include "http/Url.h"
#include "http/detail/ControlBytes.h"
#include "http/detail/HttpTransfer.h"
#include "http/detail/RequestHeaderBlock.h"

namespace quillane {

StreamResult StreamFetch(const StreamRequest& request, const ConnectionSettings& settings) {
  StreamResult result;
  if (HasControlByte(request.url)) {
    result.failure = FetchFailure{FailureKind::BadInput, "the address holds a control byte"};
    return result;
  }
  TransferPlan plan;
  plan.secure = IsSecureAddress(request.url);
  plan.host = UrlHost(request.url);
  plan.port = UrlPort(request.url);
  plan.target = UrlPath(request.url);
  plan.agent = Text(DefaultUserAgent);
  plan.headerBlock =
      FinishHeaderBlock(CompleteHeaderBlock({}, request.url, Method::Get, kInetCompletion), {});
  plan.bodySink = request.write;
  plan.limits = settings.limits;
  plan.caFile = settings.caFile;

  TransferOutcome outcome = RunTransfer(plan);
  result.stopped = outcome.stopped;
  // A completed transfer that still carries a failure, such as a status outside 2xx, does not
  // count as ended.
  result.ended = outcome.completed && !outcome.failure;
  result.failure = std::move(outcome.failure);
  return result;
}

}  // namespace quillane
