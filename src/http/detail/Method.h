#pragma once

// The request methods of the engines. Callers name a method by the engines' index (0 GET,
// 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE, 6 TRACE, 7 CONNECT); inside the engines it is this
// closed kind, converted once where a request comes in.

#include <string_view>

namespace quillane {

enum class Method { Get, Post, Head, Put, Options, Delete, Trace, Connect };

// The method of an index; an index outside 0..7 counts as GET.
Method MethodOf(int index);

// "GET", "POST", ...
std::string_view MethodVerb(Method method);

}  // namespace quillane
