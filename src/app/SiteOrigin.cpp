#include "app/SiteOrigin.h"

namespace quillane {

Text DefaultSiteOrigin() {
  return QUILLANE_SITE_ORIGIN;
}

}  // namespace quillane
