#include "http/HttpTransfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "http/ControlBytes.h"
#include "http/CurlCookieStore.h"
#include "http/CurlGlobal.h"
#include "http/TlsTrust.h"
#include "http/TransferLimits.h"
#include "http/Url.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

using HandlePtr = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using ListPtr = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;
using UrlPtr = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// One request of the exchange: the first, or one that a redirect asked for.
struct Hop {
  bool secure = false;
  Text host;
  long port = 0;
  std::string curlUrl;                       // what libcurl connects to
  std::optional<std::string> requestTarget;  // sent instead of the URL's own path
  int methodIndex = 0;
  bool sendBody = true;
};

using Clock = std::chrono::steady_clock;

// What one perform collected, and when bytes last moved.
struct Received {
  Bytes body;
  Text headers;
  bool inHeaders = false;
  std::uint64_t maxBody = 0;
  bool bodyTooLarge = false;
  CURL* handle = nullptr;
  std::chrono::milliseconds idleLimit{0};
  std::optional<Clock::time_point> lastActivity;  // set once the connection stands
  curl_off_t lastSent = 0;
};

// Marks that bytes moved, once the connection stands (before, the connect time-out rules).
void NoteActivity(Received& received) {
  if (received.lastActivity) received.lastActivity = Clock::now();
}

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

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* received = static_cast<Received*>(user);
  const std::size_t length = size * count;
  if (received->body.size() + length > received->maxBody) {
    received->bodyTooLarge = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  NoteActivity(*received);
  received->body.append(data, length);
  return length;
}

// Keeps the header block of the latest response: each status line starts a new block (interim
// 1xx responses and a proxy's CONNECT answer are dropped that way); trailers are not headers.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* received = static_cast<Received*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  NoteActivity(*received);
  if (line.starts_with("HTTP/")) {
    received->headers.clear();
    received->inHeaders = true;
  }
  if (received->inHeaders) {
    received->headers.append(line);
    if (line == "\r\n" || line == "\n") received->inHeaders = false;
  }
  return length;
}

// Ends a transfer on which no byte has moved for the idle limit. libcurl's own low-speed check
// averages over several seconds and so fires late; this one counts from the last byte, or from
// the moment the connection (TLS included) stood. Called by libcurl at least once a second.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
  auto* received = static_cast<Received*>(user);
  const Clock::time_point now = Clock::now();
  if (!received->lastActivity) {
    curl_off_t ready = 0;
    curl_easy_getinfo(received->handle, CURLINFO_PRETRANSFER_TIME_T, &ready);
    if (ready > 0) received->lastActivity = now;
    return 0;
  }
  if (sent != received->lastSent) {
    received->lastSent = sent;
    received->lastActivity = now;
  }
  return now - *received->lastActivity > received->idleLimit ? 1 : 0;
}

// The value of the block's first header line of that name (ASCII case ignored), trimmed.
std::optional<Text> HeaderOf(std::string_view block, std::string_view name) {
  for (const Text& line : text::Split(block, "\r\n")) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (text::ToLower(line.substr(0, colon)) == text::ToLower(name)) {
      return text::TrimBoth(std::string_view(line).substr(colon + 1));
    }
  }
  return std::nullopt;
}

// The custom header list of one hop. A line with an empty value goes out as "Name:" (libcurl's
// "Name;" form); libcurl's own Accept, Expect and form Content-Type lines are switched off so that
// exactly the block goes out. Cookie and Authorization lines stay with their own origin.
ListPtr BuildHeaderList(std::string_view block, bool crossOrigin, bool& valid) {
  ListPtr list(nullptr, &curl_slist_free_all);
  valid = true;
  auto append = [&](const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown == nullptr) {
      valid = false;
      return;
    }
    (void)list.release();
    list.reset(grown);
  };
  for (const Text& line : text::Split(block, "\r\n")) {
    if (line.empty()) continue;
    if (HasControlByte(line, true)) {
      valid = false;  // a lone CR or LF would inject a line of its own
      return list;
    }
    const std::size_t colon = line.find(':');
    const Text name = colon == std::string::npos ? Text() : text::ToLower(line.substr(0, colon));
    if (crossOrigin && (name == "cookie" || name == "authorization")) continue;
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

std::string ProxyUrl(std::string_view proxy) {
  if (text::ToLower(text::Left(proxy, 7)) == "http://") return std::string(proxy);
  return "http://" + std::string(proxy);
}

void ApplyMethod(CURL* handle, const Hop& hop, const Bytes& body) {
  const Text verb = RequestMethod(hop.methodIndex);
  switch (hop.methodIndex) {
    case 0:
      if (hop.sendBody && !body.empty()) break;  // a GET carries a body only when given one
      curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
      return;
    case 2:
      curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);  // a HEAD answer has no body to wait for
      return;
    default:
      break;
  }
  const bool withBody =
      hop.sendBody && (hop.methodIndex == 1 || hop.methodIndex == 3 || !body.empty());
  if (withBody) {
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  } else {
    curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  }
  if (hop.methodIndex != 1) curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, verb.c_str());
}

// Sets every option of one hop on a new or freshly reset handle.
void ConfigureHop(CURL* handle, const TransferPlan& plan, const Hop& hop, bool crossOrigin,
                  curl_slist* headers, const Text& agent, const std::string& caFile,
                  const TransferLimits& limits, Received& received) {
  curl_easy_setopt(handle, CURLOPT_URL, hop.curlUrl.c_str());
  if (hop.requestTarget)
    curl_easy_setopt(handle, CURLOPT_REQUEST_TARGET, hop.requestTarget->c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_USERAGENT, agent.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
  ApplyMethod(handle, hop, plan.body);

  const bool viaProxy =
      !plan.proxy.empty() && (plan.proxyForEveryScheme || plan.secure || !hop.secure);
  const std::string proxy = viaProxy ? ProxyUrl(plan.proxy) : std::string();
  curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());  // "" also ignores the environment
  curl_easy_setopt(handle, CURLOPT_NOPROXY, "");
  curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (viaProxy && !plan.proxyUser.empty()) {
    // libcurl sends them to the proxy only: with the request for plain HTTP, with CONNECT for TLS.
    curl_easy_setopt(handle, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_BASIC));
    curl_easy_setopt(handle, CURLOPT_PROXYUSERNAME, plan.proxyUser.c_str());
    curl_easy_setopt(handle, CURLOPT_PROXYPASSWORD, plan.proxyPassword.c_str());
  }

  if (plan.checkCertificates) {
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.empty()) {
      curl_easy_setopt(handle, CURLOPT_CAINFO, caFile.c_str());
      curl_easy_setopt(handle, CURLOPT_CAPATH, nullptr);
    }
  } else {
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
  }

  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(limits.connectTimeout.count()));
  received.handle = handle;
  received.idleLimit = limits.idleTimeout;
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &received);
  curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));

  if (plan.useProcessCookies) {
    AttachProcessCookieStore(handle);
  } else if (plan.cookieShare != nullptr) {
    curl_easy_setopt(handle, CURLOPT_SHARE, static_cast<CURLSH*>(plan.cookieShare));
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
  }
  // libcurl writes it into its own Cookie line, after the jar's cookies, so one line goes out.
  if (plan.cookieLine && !crossOrigin)
    curl_easy_setopt(handle, CURLOPT_COOKIE, plan.cookieLine->c_str());

  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &received);
}

std::string UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) return {};
  std::string copy(value);
  curl_free(value);
  return copy;
}

// The hop a redirect asks for, resolved against the hop that received it; nullopt when the
// location cannot be followed (not http or https, unparsable).
std::optional<Hop> NextHop(const Hop& from, std::string_view location, int status) {
  UrlPtr url(curl_url(), &curl_url_cleanup);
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
  next.methodIndex = from.methodIndex;
  next.sendBody = from.sendBody;
  // A 303 asks for a GET; a 301 or 302 answer to a POST is followed with a GET as browsers do.
  const bool toGet = (status == 303 && from.methodIndex != 2) ||
                     ((status == 301 || status == 302) && from.methodIndex == 1);
  if (toGet) {
    next.methodIndex = 0;
    next.sendBody = false;
  }
  return next;
}

bool IsRedirectStatus(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The first hop, connecting to the host and port as the engine split them; nullopt when that
// host or port cannot be reached by any connection (the exchange then fails like a name that
// does not resolve).
std::optional<Hop> FirstHop(const TransferPlan& plan) {
  if (!IsPlainHostName(plan.host) || HasControlByte(plan.target, true)) return std::nullopt;
  long port = plan.port == 0 ? DefaultPort(plan.secure) : plan.port;
  if (port < 1 || port > 65535) return std::nullopt;
  Hop hop;
  hop.secure = plan.secure;
  hop.host = plan.host;
  hop.port = port;
  hop.methodIndex = plan.methodIndex;
  const std::string origin =
      std::string(plan.secure ? "https://" : "http://") + plan.host + ":" + std::to_string(port);
  hop.curlUrl = origin + "/";
  const bool plainViaProxy = !plan.proxy.empty() && !plan.secure;
  // A proxy is asked for plain HTTP with the absolute address.
  hop.requestTarget = plainViaProxy ? Origin(false, plan.host, port) + plan.target : plan.target;
  return hop;
}

}  // namespace

TransferOutcome RunTransfer(const TransferPlan& plan) {
  TransferOutcome outcome;
  std::optional<Hop> hop = FirstHop(plan);
  if (!hop) return outcome;
  EnsureCurlGlobalInit();
  const TransferLimits limits = plan.limits.value_or(CurrentTransferLimits());
  const std::string caFile = TrustedCaFile();
  // The agent goes into a header line: a line break would start another one.
  const Text agent = plan.agent.substr(0, std::min(plan.agent.find('\r'), plan.agent.find('\n')));
  const Hop first = *hop;

  for (int followed = 0;; ++followed) {
    const bool crossOrigin =
        hop->secure != first.secure || hop->host != first.host || hop->port != first.port;
    bool valid = true;
    ListPtr headers = BuildHeaderList(plan.headerBlock, crossOrigin, valid);
    if (!valid) return outcome;
    Received received;
    received.maxBody = limits.maxBodyBytes;
    // A fresh handle per hop: libcurl 7.88 keeps a cookie-file entry across curl_easy_reset
    // and loses it, so a reused handle leaks on every redirect. A caller's handle is kept
    // instead (its connections carry over): a null cookie file frees that entry before the
    // reset, and the cookies stay in the caller's share.
    HandlePtr ownHandle(nullptr, &curl_easy_cleanup);
    CURL* handle = static_cast<CURL*>(plan.handle);
    if (handle != nullptr) {
      curl_easy_setopt(handle, CURLOPT_COOKIEFILE, nullptr);
      curl_easy_reset(handle);
    } else {
      ownHandle.reset(curl_easy_init());
      handle = ownHandle.get();
    }
    if (handle == nullptr) return outcome;
    ConfigureHop(handle, plan, *hop, crossOrigin, headers.get(), agent, caFile, limits, received);
    if (curl_easy_perform(handle) != CURLE_OK || received.bodyTooLarge) return outcome;

    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    std::optional<Hop> next;
    if (plan.followRedirects && IsRedirectStatus(status)) {
      if (const auto location = HeaderOf(received.headers, "Location");
          location && !location->empty()) {
        next = NextHop(*hop, *location, static_cast<int>(status));
        // Never from TLS down to plain HTTP: the redirect itself is the answer then.
        if (next && hop->secure && !next->secure) next.reset();
      }
    }
    if (!next) {
      outcome.completed = true;
      outcome.body = std::move(received.body);
      outcome.responseHeaders = std::move(received.headers);
      return outcome;
    }
    if (followed >= limits.maxRedirects) return outcome;  // a loop, or a chain too long
    hop = std::move(next);
  }
}

}  // namespace quillane
