#include "http/detail/HttpTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/TransferLimits.h"
#include "http/Url.h"
#include "http/detail/ControlBytes.h"
#include "http/detail/CurlFailure.h"
#include "http/detail/CurlGlobal.h"
#include "http/detail/CurlUrl.h"
#include "http/detail/HeaderLookup.h"
#include "http/detail/Hop.h"
#include "http/detail/HopOptions.h"
#include "http/detail/HopReceiver.h"
#include "http/detail/StopWatch.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

using HandlePtr = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using MultiPtr = std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)>;
using ListPtr = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

bool IsHostByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

// A host name that a resolver could know. Anything else (a query glued to the host, user
// information, blanks) is a name that does not resolve; it never reaches a URL parser, which
// would read it differently.
bool IsPlainHostName(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
    return IsHostByte(static_cast<unsigned char>(c));
  });
}

long DefaultPort(bool secure) {
  return secure ? 443 : 80;
}

std::string Origin(bool secure, std::string_view host, long port) {
  std::string origin = secure ? "https://" : "http://";
  origin += host;
  if (port != DefaultPort(secure)) origin += ":" + std::to_string(port);
  return origin;
}

// The custom header list of one hop. A line with an empty value goes out as "Name:" (libcurl's
// "Name;" form); libcurl's own Accept, Expect and form Content-Type lines are switched off so that
// exactly the block goes out. Cookie and Authorization lines stay with their own origin. Sets
// `failure` when a line holds a lone CR or LF (it would inject a line of its own) or the list
// cannot be made.
ListPtr BuildHeaderList(std::string_view block, bool crossOrigin,
                        std::optional<FetchFailure>& failure) {
  ListPtr list(nullptr, &curl_slist_free_all);
  auto append = [&](const std::string& line) {
    if (failure) return;
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) {
      failure = FetchFailure{FailureKind::Other, "no memory for the header lines"};
      return;
    }
    (void)list.release();
    list.reset(grown);
  };
  for (const Text& line : text::Split(block, "\r\n")) {
    if (line.empty()) continue;
    if (HasControlByte(line, true)) {
      failure = FetchFailure{FailureKind::BadInput, "a header line holds a control byte"};
      return list;
    }
    if (crossOrigin && (HeaderLineValue(line, "Cookie") || HeaderLineValue(line, "Authorization")))
      continue;
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && text::TrimBoth(line.substr(colon + 1)).empty()) {
      append(line.substr(0, colon) + ";");
    } else {
      append(line);
    }
  }
  for (const char* own : {"Accept:", "Expect:", "Content-Type:"})
    append(own);
  return list;
}

// A part of the parsed URL; empty when it has none.
std::string UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
  return CurlUrlPart(url, part, flags).value_or(std::string());
}

// The hop a redirect asks for, resolved against the hop that received it; nullopt when the
// location cannot be followed (not http or https, unparsable).
std::optional<Hop> NextHop(const Hop& from, std::string_view location, int status) {
  const CurlUrlPtr url = NewCurlUrl();
  if (!url) return std::nullopt;
  const unsigned flags = CURLU_URLENCODE | CURLU_ALLOW_SPACE;
  // The base is the address the hop asked for; a target that even libcurl cannot read falls
  // back to the origin.
  std::string base = from.curlUrl;
  if (from.requestTarget) {
    base = from.requestTarget->starts_with("/")
               ? Origin(from.secure, from.host, from.port) + *from.requestTarget
               : *from.requestTarget;
  }
  if (curl_url_set(url.get(), CURLUPART_URL, base.c_str(), flags) != CURLUE_OK &&
      curl_url_set(url.get(), CURLUPART_URL, from.curlUrl.c_str(), flags) != CURLUE_OK) {
    return std::nullopt;
  }
  const std::string target(location);
  if (curl_url_set(url.get(), CURLUPART_URL, target.c_str(), flags) != CURLUE_OK) {
    return std::nullopt;
  }
  const std::string scheme = UrlPart(url.get(), CURLUPART_SCHEME);
  if (scheme != "http" && scheme != "https") return std::nullopt;
  Hop next;
  next.secure = scheme == "https";
  next.host = text::ToLower(UrlPart(url.get(), CURLUPART_HOST));
  next.port =
      std::strtol(UrlPart(url.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).c_str(), nullptr, 10);
  next.curlUrl = UrlPart(url.get(), CURLUPART_URL);
  if (next.curlUrl.empty()) return std::nullopt;
  next.method = from.method;
  next.sendBody = from.sendBody;
  // A 303 asks for a GET; a 301 or 302 answer to a POST is followed with a GET as browsers do.
  const bool toGet = (status == 303 && from.method != Method::Head) ||
                     ((status == 301 || status == 302) && from.method == Method::Post);
  if (toGet) {
    next.method = Method::Get;
    next.sendBody = false;
  }
  return next;
}

bool IsRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Why the plan's first hop cannot be made: a host that no resolver could know, a port outside
// 1..65535, or a request target that would split the request line. Nothing is sent then.
std::optional<FetchFailure> FirstHopFailure(const TransferPlan& plan) {
  if (!IsPlainHostName(plan.host)) {
    return FetchFailure{FailureKind::Unresolved, "\"" + plan.host + "\" is no host name"};
  }
  if (HasControlByte(plan.target, true)) {
    return FetchFailure{FailureKind::BadInput, "the address holds a control byte"};
  }
  if (plan.port < 0 || plan.port > 65535) {
    return FetchFailure{FailureKind::BadInput,
                        "the port " + std::to_string(plan.port) + " is out of range"};
  }
  return std::nullopt;
}

// The first hop, connecting to the host and port as the engine split them (port 0: the
// scheme's default). The plan has passed FirstHopFailure.
Hop FirstHop(const TransferPlan& plan) {
  const long port = plan.port == 0 ? DefaultPort(plan.secure) : plan.port;
  Hop hop;
  hop.secure = plan.secure;
  hop.host = plan.host;
  hop.port = port;
  hop.method = plan.method;
  const std::string origin =
      std::string(plan.secure ? "https://" : "http://") + plan.host + ":" + std::to_string(port);
  hop.curlUrl = origin + "/";
  const bool plainViaProxy = !plan.proxy.empty() && !plan.secure;
  // A proxy is asked for plain HTTP with the absolute address.
  hop.requestTarget = plainViaProxy ? Origin(false, plan.host, port) + plan.target : plan.target;
  return hop;
}

// Retry-After as a number of seconds (its date form is not read); capped at a day.
std::optional<std::chrono::seconds> RetryAfterSeconds(std::string_view headers) {
  const std::optional<Text> value = HeaderOf(headers, "Retry-After");
  if (!value || value->empty() || value->size() > 9) return std::nullopt;
  long long seconds = 0;
  for (const char c : *value) {
    if (c < '0' || c > '9') return std::nullopt;
    seconds = seconds * 10 + (c - '0');
  }
  return std::chrono::seconds(std::min<long long>(seconds, 24 * 3600));
}

TransferOutcome Failed(FailureKind kind, std::string reason) {
  TransferOutcome outcome;
  outcome.failure = FetchFailure{kind, std::move(reason)};
  return outcome;
}

// A whole response whose final status is outside 2xx still counts as completed; the failure
// only says so.
std::optional<FetchFailure> StatusFailure(long status, std::string_view headers) {
  if (status >= 200 && status <= 299) return std::nullopt;
  FetchFailure failure{FailureKind::HttpStatus, "HTTP " + std::to_string(status)};
  if (status == 429 || status == 503) failure.retryAfter = RetryAfterSeconds(headers);
  return failure;
}

// Runs the hop's request to its end on a multi handle of its own, so that the thread's cancel
// source can wake the wait at once rather than at libcurl's next progress call (once a second in
// a stall). The handle is taken off the multi handle again before it goes.
CURLcode PerformHop(CURL* handle, HopReceiver& receiver) {
  MultiPtr multi(curl_multi_init(), &curl_multi_cleanup);
  if (!multi) return CURLE_OUT_OF_MEMORY;
  if (curl_multi_add_handle(multi.get(), handle) != CURLM_OK) return CURLE_FAILED_INIT;
  // The wait runs at most a second, so that libcurl keeps its own time limits; a stop wakes it.
  constexpr int kWaitMs = 1000;
  CURLcode result = CURLE_OK;
  {
    const StopWatch watch(multi.get());
    for (bool done = false; !done;) {
      if (watch.Stopped()) {
        receiver.cancelled = true;
        result = CURLE_ABORTED_BY_CALLBACK;
        break;
      }
      int running = 0;
      CURLMcode code = curl_multi_perform(multi.get(), &running);
      int queued = 0;
      while (const CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        result = message->data.result;
        done = true;
      }
      if (!done && code == CURLM_OK)
        code = curl_multi_poll(multi.get(), nullptr, 0, kWaitMs, nullptr);
      if (!done && code != CURLM_OK) {
        result = CURLE_OUT_OF_MEMORY;
        break;
      }
    }
  }
  curl_multi_remove_handle(multi.get(), handle);
  return result;
}

}  // namespace

TransferOutcome RunTransfer(const TransferPlan& plan) {
  if (auto failure = FirstHopFailure(plan)) return Failed(failure->kind, failure->reason);
  std::optional<Hop> hop = FirstHop(plan);
  EnsureCurlGlobalInit();
  const TransferLimits& limits = plan.limits;
  // The agent goes into a header line: a line break would start another one.
  const Text agent = plan.agent.substr(0, std::min(plan.agent.find('\r'), plan.agent.find('\n')));
  const ExchangeSettings settings{limits, plan.caFile, agent};
  const Hop first = *hop;

  for (int followed = 0;; ++followed) {
    const bool crossOrigin =
        hop->secure != first.secure || hop->host != first.host || hop->port != first.port;
    std::optional<FetchFailure> failure;
    ListPtr headers = BuildHeaderList(plan.headerBlock, crossOrigin, failure);
    if (failure) return Failed(failure->kind, failure->reason);
    HopReceiver receiver;
    // A fresh handle per hop; a request object's connections outlive it in its share.
    HandlePtr handlePtr(curl_easy_init(), &curl_easy_cleanup);
    CURL* handle = handlePtr.get();
    if (handle == nullptr) return Failed(FailureKind::Other, "libcurl could not make a handle");
    if (auto refused = ConfigureHop(handle, plan, HopRequest{*hop, crossOrigin, headers.get()},
                                    settings, receiver)) {
      return Failed(FailureKind::Other, std::move(*refused));
    }
    const CURLcode code = PerformHop(handle, receiver);
    if (code != CURLE_OK || receiver.bodyTooLarge || receiver.headerTooLarge) {
      TransferOutcome outcome;
      outcome.stopped = receiver.stopped || (receiver.cancelled && plan.bodySink);
      if (!outcome.stopped) outcome.failure = PerformFailure(code, receiver, limits);
      return outcome;
    }

    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    std::optional<Hop> next;
    if (plan.followRedirects && IsRedirectStatus(status)) {
      if (const auto location = HeaderOf(receiver.headers, "Location");
          location && !location->empty()) {
        next = NextHop(*hop, *location, static_cast<int>(status));
        // Never from TLS down to plain HTTP: the redirect itself is the answer then.
        if (next && hop->secure && !next->secure) next.reset();
      }
    }
    if (!next) {
      TransferOutcome outcome;
      outcome.completed = true;
      outcome.body = std::move(receiver.body);
      outcome.responseHeaders = std::move(receiver.headers);
      outcome.failure = StatusFailure(status, outcome.responseHeaders);
      return outcome;
    }
    // A loop, or a chain too long.
    if (followed >= limits.maxRedirects) {
      return Failed(FailureKind::Redirects,
                    "more than " + std::to_string(limits.maxRedirects) + " redirects");
    }
    hop = std::move(next);
  }
}

}  // namespace quillane
