/*
 * Maps each failure kind to the fixed lower-case word that programs read.
 */
#include "http/FetchFailure.h"

namespace quillane {

std::string_view FailureKindName(FailureKind kind) {
  switch (kind) {
    case FailureKind::Unresolved:
      return "unresolved";
    case FailureKind::Refused:
      return "refused";
    case FailureKind::Timeout:
      return "timeout";
    case FailureKind::Tls:
      return "tls";
    case FailureKind::Redirects:
      return "redirects";
    case FailureKind::TooLarge:
      return "too-large";
    case FailureKind::BadInput:
      return "bad-input";
    case FailureKind::HttpStatus:
      return "http-status";
    // Other breaks out to the shared return, so it gives "other".
    case FailureKind::Other:
      break;
  }
  return "other";
}

}  // namespace quillane
