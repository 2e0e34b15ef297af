#pragma once

// The process-wide cookie store: one libcurl share of cookie data that every exchange without
// caller-supplied cookies attaches to. Internal to the request engine (includes libcurl).

#include <curl/curl.h>

namespace quillane {

// Lets the handle send and store the process's cookies; libcurl's code when it refused.
CURLcode AttachProcessCookieStore(CURL* handle);

// Drops every cookie of the store.
void ClearProcessCookieStore();

}  // namespace quillane
