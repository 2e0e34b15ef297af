#pragma once

// Starts the platform probe (probe/PlatformProbe.cpp) as a program of its own.

#include <string>
#include <vector>

namespace quillane::platform::test {

// The probe's path, UTF-8.
std::string ProbeProgram();

struct ProbeOutput {
  int exitStatus = -1;  // -1 when it did not start or end by itself
  std::string out;      // its stdout, as it wrote the bytes
};

// Runs the probe with `arguments`, its stdout into a pipe and its stderr to the null device,
// and waits for it.
ProbeOutput RunProbe(const std::vector<std::string>& arguments);

}  // namespace quillane::platform::test
