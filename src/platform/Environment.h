#pragma once

// The process's command line and environment as UTF-8 (Windows hands narrow programs both in
// the ANSI code page, which cannot hold every Chinese file name).

#include <optional>
#include <string>
#include <vector>

namespace quillane::platform {

// The arguments after the program's name; main's own argc and argv on POSIX systems.
std::vector<std::string> ProgramArguments(int argc, char* argv[]);

// The value of an environment variable; nullopt when it is not set.
std::optional<std::string> EnvironmentValue(const char* name);

// Where programs are looked for: PATH, or when it is not set the system's own default (which
// never includes the current folder, as an empty PATH would).
std::string ProgramSearchPath();

// This process's number, unique among the processes running now.
unsigned long ProcessNumber();

}  // namespace quillane::platform
