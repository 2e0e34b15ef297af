#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/CliContext.h"

namespace quillane {

// The whole console front end for the arguments after the program name (UTF-8): runs the
// command, writes rows to out and messages and failures to err, and returns the exit status
// (see kCliHelp: 0 done, 1 a message, 2 usage error, 3 download failed, 4 unreadable answer,
// 5 no such quality, 6 no player or a player that failed).
int RunCli(const std::vector<std::string>& args, const CliContext& context, std::ostream& out,
           std::ostream& err);

// The same with an empty context: no PATH, stderr no terminal, no Ctrl+C flag.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quillane
