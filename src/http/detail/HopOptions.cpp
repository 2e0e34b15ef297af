#include "http/detail/HopOptions.h"

#include "http/Url.h"
#include "http/detail/CurlCookieStore.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

// Sets options on one handle and keeps the first one that libcurl refused; once one is refused
// the rest are skipped, since the hop will not run.
class OptionSetter {
 public:
  explicit OptionSetter(CURL* handle) : handle_(handle) {}

  template <typename Value>
  void Set(CURLoption option, Value value) {
    if (failure_) return;
    Check(option, curl_easy_setopt(handle_, option, value));
  }

  // For a step that sets options of its own (the process's cookie store).
  void Check(CURLoption option, CURLcode code) {
    if (code == CURLE_OK || failure_) return;
    const curl_easyoption* known = curl_easy_option_by_id(option);
    failure_ = std::string("libcurl refused the option ") + (known != nullptr ? known->name : "?") +
               ": " + curl_easy_strerror(code);
  }

  CURL* Handle() const { return handle_; }
  const std::optional<std::string>& Failure() const { return failure_; }

 private:
  CURL* handle_;
  std::optional<std::string> failure_;
};

std::string ProxyUrl(std::string_view proxy) {
  if (text::ToLower(text::Left(proxy, 7)) == "http://") return std::string(proxy);
  return "http://" + std::string(proxy);
}

// The verb and the body. A GET carries a body only when given one; a HEAD answer has no body to
// wait for, so it goes out as libcurl's own HEAD rather than a custom verb.
void SetMethod(OptionSetter& options, const Hop& hop, const Bytes& body) {
  switch (hop.method) {
    case Method::Get:
      if (hop.sendBody && !body.empty()) break;
      options.Set(CURLOPT_HTTPGET, 1L);
      return;
    case Method::Head:
      options.Set(CURLOPT_NOBODY, 1L);
      return;
    default:
      break;
  }
  const bool withBody =
      hop.sendBody && (hop.method == Method::Post || hop.method == Method::Put || !body.empty());
  if (withBody) {
    options.Set(CURLOPT_POSTFIELDS, body.data());
    options.Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  } else {
    options.Set(CURLOPT_HTTPGET, 1L);
  }
  // The verbs are literals, so their views end in a zero.
  if (hop.method != Method::Post) options.Set(CURLOPT_CUSTOMREQUEST, MethodVerb(hop.method).data());
}

// Where the request goes and what it says: HTTP/1.1 only, redirects left to the engine's loop.
void SetRequest(OptionSetter& options, const TransferPlan& plan, const HopRequest& request,
                const Text& agent) {
  const Hop& hop = request.hop;
  options.Set(CURLOPT_URL, hop.curlUrl.c_str());
  if (hop.requestTarget) options.Set(CURLOPT_REQUEST_TARGET, hop.requestTarget->c_str());
  options.Set(CURLOPT_PROTOCOLS_STR, "http,https");
  options.Set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  options.Set(CURLOPT_NOSIGNAL, 1L);
  options.Set(CURLOPT_FOLLOWLOCATION, 0L);
  options.Set(CURLOPT_USERAGENT, agent.c_str());
  options.Set(CURLOPT_HTTPHEADER, request.headers);
  SetMethod(options, hop, plan.body);
}

// The proxy of the plan, or none: an empty proxy also keeps libcurl from reading the
// environment's. Credentials go to the proxy only: with the request for plain HTTP, with
// CONNECT for TLS.
void SetProxy(OptionSetter& options, const TransferPlan& plan, const Hop& hop) {
  const bool viaProxy =
      !plan.proxy.empty() && (plan.proxyForEveryScheme || plan.secure || !hop.secure);
  const std::string proxy = viaProxy ? ProxyUrl(plan.proxy) : std::string();
  options.Set(CURLOPT_PROXY, proxy.c_str());
  options.Set(CURLOPT_NOPROXY, "");
  options.Set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (viaProxy && !plan.proxyUser.empty()) {
    options.Set(CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_BASIC));
    options.Set(CURLOPT_PROXYUSERNAME, plan.proxyUser.c_str());
    options.Set(CURLOPT_PROXYPASSWORD, plan.proxyPassword.c_str());
  }
}

// Certificates and host names are checked unless the plan says otherwise.
void SetTls(OptionSetter& options, const TransferPlan& plan, const std::string& caFile) {
  if (!plan.checkCertificates) {
    options.Set(CURLOPT_SSL_VERIFYPEER, 0L);
    options.Set(CURLOPT_SSL_VERIFYHOST, 0L);
    return;
  }
  options.Set(CURLOPT_SSL_VERIFYPEER, 1L);
  options.Set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile.empty()) {
    options.Set(CURLOPT_CAINFO, caFile.c_str());
    // The file alone, without the library's default folder; a TLS library that has no CA
    // folder at all (Windows' Schannel) refuses the option as not built in.
    const CURLcode noPath =
        curl_easy_setopt(options.Handle(), CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    if (noPath != CURLE_NOT_BUILT_IN) options.Check(CURLOPT_CAPATH, noPath);
  }
}

// The connect limit is libcurl's; the idle limit is the receiver's own progress check; the header
// limit is the receiver's; the body limit is checked twice: from a Content-Length before any
// byte, and by the receiver as bytes come.
void SetLimits(OptionSetter& options, const TransferPlan& plan, const TransferLimits& limits,
               HopReceiver& receiver) {
  options.Set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connectTimeout.count()));
  receiver.handle = options.Handle();
  receiver.idleLimit = limits.idleTimeout;
  receiver.maxBody = limits.maxBodyBytes;
  receiver.maxHeader = limits.maxHeaderBytes;
  receiver.sink = plan.bodySink ? &plan.bodySink : nullptr;
  options.Set(CURLOPT_NOPROGRESS, 0L);
  options.Set(CURLOPT_XFERINFOFUNCTION, &WatchIdleTime);
  options.Set(CURLOPT_XFERINFODATA, static_cast<void*>(&receiver));
  // A stream has no end to wait for, and so no body limit.
  if (!plan.bodySink)
    options.Set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
}

// The process's store, or the request object's share (its jar and its connections); a caller's
// cookie line goes into libcurl's own Cookie
// line after the jar's cookies, so that one line goes out, and only to the first origin.
void SetCookies(OptionSetter& options, const TransferPlan& plan, bool crossOrigin) {
  if (plan.useProcessCookies) {
    options.Check(CURLOPT_SHARE, AttachProcessCookieStore(options.Handle()));
  } else if (plan.clientShare != nullptr) {
    options.Set(CURLOPT_SHARE, plan.clientShare);
    options.Set(CURLOPT_COOKIEFILE, "");
  }
  if (plan.cookieLine && !crossOrigin) options.Set(CURLOPT_COOKIE, plan.cookieLine->c_str());
}

void SetReceivers(OptionSetter& options, HopReceiver& receiver) {
  options.Set(CURLOPT_ERRORBUFFER, receiver.errorText);
  options.Set(CURLOPT_WRITEFUNCTION, &ReceiveBody);
  options.Set(CURLOPT_WRITEDATA, static_cast<void*>(&receiver));
  options.Set(CURLOPT_HEADERFUNCTION, &ReceiveHeader);
  options.Set(CURLOPT_HEADERDATA, static_cast<void*>(&receiver));
}

}  // namespace

std::optional<std::string> ConfigureHop(CURL* handle, const TransferPlan& plan,
                                        const HopRequest& request, const ExchangeSettings& settings,
                                        HopReceiver& receiver) {
  OptionSetter options(handle);
  SetRequest(options, plan, request, settings.agent);
  SetProxy(options, plan, request.hop);
  SetTls(options, plan, settings.caFile);
  SetLimits(options, plan, settings.limits, receiver);
  SetCookies(options, plan, request.crossOrigin);
  SetReceivers(options, receiver);
  return options.Failure();
}

}  // namespace quillane
