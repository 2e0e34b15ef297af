#pragma once

// repair FILE... [-o NAME] [--mp4 [--keep-flv]]: each FLV file written again, mended.

#include <ostream>

#include "cli/CliCommand.h"
#include "service/FileRepair.h"

namespace quillane {

// Repairs each file in turn: the files made go to `out`, one line each; a line on `err` per
// input says what was mended (or why nothing could be written). Exit 0 when every file came
// out (with --mp4, as MP4), 2 otherwise.
int RunRepair(const CliCommand& command, std::ostream& out, std::ostream& err);

// What was mended, for the console: "2 breaks in the clock closed, 5000 bytes passed over in 1
// place"; "nothing to mend" when nothing was.
std::string RepairReportLine(const RepairReport& report);

}  // namespace quillane
