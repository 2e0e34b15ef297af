#include "app/SiteOrigin.h"

#include <string_view>

namespace quillane {

Text DefaultSiteOrigin() {
  return QUILLANE_SITE_ORIGIN;
}

bool TrimToHttpsOrigin(std::string& origin) {
  constexpr std::string_view kHttpsScheme = "https://";
  while (origin.size() > kHttpsScheme.size() && origin.back() == '/')
    origin.pop_back();
  return origin.starts_with(kHttpsScheme) && origin.size() > kHttpsScheme.size();
}

}  // namespace quillane
