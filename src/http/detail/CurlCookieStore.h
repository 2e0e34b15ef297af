#pragma once

// The process-wide share: one libcurl share that every exchange without caller-supplied cookies
// attaches to. It holds the cookies, and the connections, DNS answers and TLS sessions, so that
// lookups on many threads (a watch of many rooms) reuse one pool of connections instead of each
// opening its own. Internal to the request engine (includes libcurl).

#include <curl/curl.h>

namespace quillane {

// Lets the handle send and store the process's cookies and take and leave connections in its
// pool; libcurl's code when it refused.
CURLcode AttachProcessCookieStore(CURL* handle);

// Starts a new share, as at the start of a run: no cookie, no connection kept. Meant for a moment
// when no exchange runs (between tests); one still running keeps the old share alive.
void ResetProcessCookieStore();

}  // namespace quillane
