#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quillane {

// The whole console front end for the arguments after the program name (UTF-8): runs the
// command over the core and the window operations, writes rows to out and messages to err, and
// returns the exit status: 0 done (with or without rows), 1 a message was shown, 2 usage error.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quillane
