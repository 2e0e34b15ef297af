#pragma once

// A Windows program receives one command line and splits it into argv itself, by the C
// runtime's rules. These quote each argument so that those rules give it back whole: an address
// from the site can never become a second argument. Plain text operations, built everywhere so
// that every system's tests check them.

#include <string>
#include <string_view>
#include <vector>

namespace quillane::platform {

// The argument as it is when nothing in it needs quoting; else in double quotes, with every
// quote escaped by a backslash and the backslashes before a quote (or the closing one) doubled.
std::string QuoteWindowsArgument(std::string_view argument);

// The command line for `arguments` (argv[0] first), each quoted, separated by blanks.
std::string WindowsCommandLine(const std::vector<std::string>& arguments);

}  // namespace quillane::platform
