#pragma once

// Which row of a room a --quality names.

#include <optional>
#include <string>
#include <vector>

#include "room/RoomResult.h"

namespace quillane {

// "best" names the first row (the site lists the best first), any other name the first row of
// exactly that quality (UTF-8, as typed); without a name, the first row. nullopt when there is
// none.
std::optional<StreamRow> ChooseRow(const std::vector<StreamRow>& rows,
                                   const std::optional<std::string>& quality);

// Why no row was chosen, for one line on stderr: the names there are.
std::string NoSuchQualityReason(const std::vector<StreamRow>& rows,
                                const std::optional<std::string>& quality);

}  // namespace quillane
