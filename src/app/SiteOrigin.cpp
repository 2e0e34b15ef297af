#include "app/ProgramState.h"

namespace quillane {

Text DefaultSiteOrigin() {
  return QUILLANE_SITE_ORIGIN;
}

}  // namespace quillane
