/*
 * Sorts an errno value into a FileProblem, with EEXIST as NameTaken and ENOENT or ENOTDIR as
 * Missing, and strerror's text as the reason. LastFileFailure must run before anything else
 * changes errno.
 */
#include <cerrno>
#include <cstring>

#include "platform/SystemFileFailure.h"

namespace quillane::platform {

FileFailure SystemFileFailure(unsigned long error) {
  const int code = static_cast<int>(error);
  FileProblem problem = FileProblem::Other;
  if (code == EEXIST) problem = FileProblem::NameTaken;
  if (code == ENOENT || code == ENOTDIR) problem = FileProblem::Missing;
  return {problem, std::strerror(code)};
}

FileFailure LastFileFailure() {
  return SystemFileFailure(static_cast<unsigned long>(errno));
}

}  // namespace quillane::platform
