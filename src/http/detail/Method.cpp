/*
 * Converts between the engines' method index, the Method kind and the verb that goes on the
 * request line.
 */
#include "http/detail/Method.h"

#include <array>

namespace quillane {

Method MethodOf(int index) {
  return index < 0 || index > 7 ? Method::Get : static_cast<Method>(index);
}

std::string_view MethodVerb(Method method) {
  static constexpr std::array<std::string_view, 8> kVerbs = {
      "GET", "POST", "HEAD", "PUT", "OPTIONS", "DELETE", "TRACE", "CONNECT"};
  // The cast indexes by enumerator order, so kVerbs has to stay in the enum's order.
  return kVerbs[static_cast<std::size_t>(method)];
}

}  // namespace quillane
