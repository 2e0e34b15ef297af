#pragma once

// The local time of a moment, without the shared buffer of std::localtime, so that recordings on
// several threads can each name their files.

#include <ctime>

namespace quillane::platform {

std::tm LocalTime(std::time_t moment);

}  // namespace quillane::platform
