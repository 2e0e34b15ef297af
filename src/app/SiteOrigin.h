#pragma once

#include <string>

#include "text/Text.h"

namespace quillane {

// The origin built in through QUILLANE_SITE_ORIGIN, a placeholder unless the build names the
// site: the one a front end uses when neither --site nor the settings file names another.
Text DefaultSiteOrigin();

// Whether `origin` is an https:// origin with a host, once its trailing slashes are dropped (they
// are dropped in place). Only https:// is taken, so that every exchange checks a certificate.
bool TrimToHttpsOrigin(std::string& origin);

}  // namespace quillane
