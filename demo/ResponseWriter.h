#pragma once

// Writes an answer of the local site onto its connection: the status line and header lines,
// then the body with a Content-Length, or chunked (Transfer-Encoding: chunked) when its length
// is not known in advance, so that no body is ended by closing the connection (a client whose
// TLS does not report the server's close would wait for its time-out).

#include "Channel.h"
#include "DemoTypes.h"

namespace quillane::demo {

// The usual reason phrase of a status ("OK", "Not Found" ...).
std::string ReasonPhrase(int status);

// Writes the response; false when the connection has to end after it (the client asked, the
// body ended with a reset or a stall, or the connection failed).
bool WriteResponse(Channel& channel, const DemoResponse& response, bool headRequest,
                   bool closeAfter);

}  // namespace quillane::demo
