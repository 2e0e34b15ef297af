#pragma once

namespace quillane {

// Runs curl_global_init once per process before the first handle is made.
void EnsureCurlGlobalInit();

}  // namespace quillane
