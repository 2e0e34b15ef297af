#pragma once

// One request of an exchange: the first, or one that a redirect asked for. Internal to the
// request engine.

#include <optional>
#include <string>

#include "http/detail/Method.h"
#include "text/Text.h"

namespace quillane {

struct Hop {
  bool secure = false;
  Text host;
  long port = 0;
  std::string curlUrl;                       // what libcurl connects to
  std::optional<std::string> requestTarget;  // sent instead of the URL's own path
  Method method = Method::Get;
  bool sendBody = true;
};

}  // namespace quillane
