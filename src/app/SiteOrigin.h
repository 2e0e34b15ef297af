#pragma once

#include "text/Text.h"

namespace quillane {

// The origin built in through QUILLANE_SITE_ORIGIN, a placeholder unless the build names the
// site: the one a front end uses when neither --site nor the settings file names another.
Text DefaultSiteOrigin();

}  // namespace quillane
