#pragma once

// ComFetch: the second request engine. One HTTP exchange through a request object (a ComClient),
// blocking, the response body returned as raw bytes together with the status, the response
// header block and the cookies. A request that produced no response yields empty bytes, status 0
// and empty response texts, and says why in `failure`.
//
// It differs from InetFetch as a reusable request object differs from a one-shot request: its
// own time-outs, a proxy for every scheme with optional Basic credentials, its own cookies (never
// the process's store) and header lines set one by one. Certificates and host names are checked as
// the first engine checks them: the live list and the room numbers it names would otherwise come
// from whoever answers on the path. The request object's tolerance of certificate errors is kept
// only for a caller that asks for it by name.

#include <optional>

#include "http/ComClient.h"
#include "http/ConnectionSettings.h"
#include "http/FetchFailure.h"
#include "text/Text.h"

namespace quillane {

// The inputs of one exchange, in the engine's parameter order. The three pure outputs of that
// order (responseCookies, 5th; responseHeaders, 7th; status, 8th) live in ComResult. Fields
// whose being supplied changes the behaviour are optional (the client: a pointer, null when
// not supplied).
struct ComRequest {
  Text url;        // the address, read as a standard http or https URL; also the default Referer
  int method = 0;  // RequestMethod index; outside 0..7 counts as GET
  Text postText;   // the body when postBytes is empty
  // Supplied (even empty): sent as the value of a Cookie header, and merged with the response's
  // cookies afterwards.
  std::optional<Text> cookies;
  Text extraHeaders;  // header lines "Name: value" joined by CR LF
  bool noRedirect = false;
  Bytes postBytes;  // when not empty, the body instead of postText
  Text proxy;       // "host:port" of an HTTP proxy for every address; empty: a direct connection
  int timeoutSeconds = 0;  // -1: 60 s to connect, 30 s to send and receive; below 1: 15 s; else
                           // that many seconds for each phase
  Text proxyUser;          // Basic credentials, sent to the proxy only, and only with a proxy
  Text proxyPassword;
  std::optional<int> proxyAuthMode;  // omitted: 1; 1 sends the credentials, any other none
  // A client the caller keeps: its connection and cookies carry over to the next exchange that
  // passes it. Null: a client of this exchange alone.
  ComClient* requestObject = nullptr;
  std::optional<bool> mergeCookies;     // omitted: true
  std::optional<bool> completeHeaders;  // omitted: true
  // True: TLS without any certificate or host name check, as the request object ran it. Anyone
  // on the path can then answer; no lookup of the program sets it.
  bool ignoreCertificateErrors = false;
};

// Everything an exchange gives back: the body and every output or in/out value.
struct ComResult {
  Bytes body;  // the final response's body; empty when no whole response arrived
  // The caller's cookie text afterwards: the merged string when cookies were supplied and
  // merging applied, the supplied text unchanged otherwise; nullopt when none was supplied.
  std::optional<Text> cookies;
  Text responseCookies;  // the Set-Cookie items of the final response, or the merged string
  Text extraHeaders;     // the completed and normalised block whose lines were set
  // The final response's header lines, each ending in CR LF, then an empty line; without the
  // status line. Empty when no whole response arrived.
  Text responseHeaders;
  int status = 0;          // the final response's status code; 0 when none arrived
  bool completed = false;  // a whole response arrived within the limits
  // Why the exchange is not a success: it did not complete, or its final status is outside 2xx
  // (then the response is kept above). nullopt for a 2xx response.
  std::optional<FetchFailure> failure;
};

// Performs the exchange with the settings' CA file and body limit; the time-outs are the
// request's own (the settings' origin plays no part: the request names its address).
ComResult ComFetch(const ComRequest& request, const ConnectionSettings& settings);

// Shorthand for a GET of the address with every other option at its default.
ComResult ComFetch(std::string_view url, const ConnectionSettings& settings);

}  // namespace quillane
