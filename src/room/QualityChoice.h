#pragma once

// Which row of a room a quality names, one rule for every front end: "best", an empty name and
// no name take the first row (the site lists the best first); any other name the first row of
// exactly that quality. A name the room lacks is refused (a recording asked for by hand) or
// gives the first row, said so (a watched room records what there is).

#include <optional>
#include <string>
#include <vector>

#include "room/RoomResult.h"

namespace quillane {

enum class MissingQuality {
  Refuse,     // no row
  TakeFirst,  // the first row, marked as a substitute
};

struct QualityChoice {
  std::optional<StreamRow> row;  // nullopt: the room lists none, or the name was refused
  bool substituted = false;      // the name asked for is missing: `row` is the first instead
};

// `quality`: UTF-8, as typed.
QualityChoice ChooseQuality(const std::vector<StreamRow>& rows,
                            const std::optional<std::string>& quality, MissingQuality missing);

// What a substitution says, the same words wherever it is shown (UTF-8):
// "画质 蓝光 不存在，录制 超清".
std::string QualitySubstitutionText(const std::string& asked, const Text& recorded);

}  // namespace quillane
