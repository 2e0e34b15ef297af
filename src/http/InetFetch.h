#pragma once

// InetFetch: one complete HTTP exchange, blocking, the response body returned as raw bytes.
// A failed exchange yields empty bytes and the empty values of the outputs (see InetResult),
// and says why in `failure`.

#include <optional>
#include <string_view>

#include "http/ConnectionSettings.h"
#include "http/FetchFailure.h"
#include "text/Text.h"

namespace quillane {

// The inputs of one exchange, in the engine's parameter order. The two pure outputs of that
// order (responseCookies, 5th, and responseHeaders, 7th) live in InetResult. Fields whose being
// supplied changes the behaviour are optional.
struct InetRequest {
  Text url;        // request address; also the value of the default Referer line
  int method = 0;  // RequestMethod index; outside 0..7 counts as GET
  Text postText;   // request body as text; used when postBytes is empty (not for GET)
  // Cookies to send: a cookie string ("a=1; b=2") or a whole "Cookie: ..." line. Supplied (even
  // empty): the process-wide cookie store is neither used nor filled by this exchange.
  std::optional<Text> cookies;
  Text extraHeaders;  // header lines "Name: value" joined by CR LF
  bool noRedirect = false;
  Bytes postBytes;                      // request body as bytes; takes postText's bytes when empty
  Text proxy;                           // "host:port" of an HTTP proxy; empty: a direct connection
  std::optional<bool> mergeCookies;     // omitted: true
  std::optional<bool> completeHeaders;  // omitted: true
};

// Everything an exchange gives back: the body and every output or in/out value.
struct InetResult {
  Bytes body;  // the whole body of the response that ended the exchange; empty on failure
  // The caller's cookie text afterwards: the merged string when cookies were supplied and
  // merging applied, the supplied text unchanged otherwise; nullopt when none was supplied.
  std::optional<Text> cookies;
  Text responseCookies;  // the Set-Cookie items of the final response, or the merged string
  Text extraHeaders;     // the header block that was sent (after completion and normalisation)
  // The raw header block of the response that ended the exchange: status line, header lines,
  // empty line, each ending in CR LF. Empty when no complete response arrived.
  Text responseHeaders;
  Bytes postBytes;         // the body bytes that were sent (postText's bytes when empty)
  bool completed = false;  // a whole response arrived within the limits
  // Why the exchange is not a success: it did not complete, or its final status is outside 2xx
  // (then the response is kept above). nullopt for a 2xx response.
  std::optional<FetchFailure> failure;
};

// Performs the exchange under the settings' limits. Certificates are always checked, against the
// settings' CA file (the settings' origin plays no part: the request names its address).
InetResult InetFetch(const InetRequest& request, const ConnectionSettings& settings);

// Shorthand for a GET of the address with every other option at its default.
InetResult InetFetch(std::string_view url, const ConnectionSettings& settings);

// Empties the process-wide store that exchanges without supplied cookies share (their cookies and
// their pool of open connections), as at the start of a run.
void ForgetStoredCookiesAndConnections();

}  // namespace quillane
