# One INTERFACE target carries the language standard, the warnings and the sanitizer flags;
# every target of the project links it.
add_library(quillane_options INTERFACE)
target_compile_features(quillane_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(quillane_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wimplicit-fallthrough)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports -Wrestrict for ordinary std::string concatenation when optimising
  # (GCC bug 105329); the warning has no true positives in this code base.
  target_compile_options(quillane_options INTERFACE -Wno-restrict)
endif()
if(WIN32)
  # Windows programs carry the C and C++ runtimes and the threads library, so that they need no
  # MinGW DLL beside them; the window, whose Qt DLLs share one C++ runtime with it, sets
  # QUILLANE_SHARED_RUNTIME on its target instead.
  target_link_options(quillane_options INTERFACE
    "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:QUILLANE_SHARED_RUNTIME>>>:-static>")
endif()
if(QUILLANE_WERROR)
  target_compile_options(quillane_options INTERFACE -Werror)
endif()
if(QUILLANE_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(quillane_options INTERFACE ${_san})
  target_link_options(quillane_options INTERFACE ${_san})
endif()
if(QUILLANE_BUILD_FUZZERS)
  # Coverage for libFuzzer in every library the targets link.
  set(_fuzz -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  target_compile_options(quillane_options INTERFACE ${_fuzz})
  target_link_options(quillane_options INTERFACE -fsanitize=address,undefined)
endif()
if(NOT QUILLANE_SANITIZE AND NOT QUILLANE_BUILD_FUZZERS AND NOT WIN32)
  # Optimised builds (the package's among them) get the hardening Debian gives its own packages
  # (Windows programs get ASLR and DEP from MinGW's linker by default):
  # checked libc calls, stack protection and a read-only GOT. _FORTIFY_SOURCE needs the
  # optimiser, so debug builds go without it.
  set(_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  target_compile_options(quillane_options INTERFACE
    "$<${_optimised}:-fstack-protector-strong;-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  target_link_options(quillane_options INTERFACE "$<${_optimised}:LINKER:-z,relro,-z,now>")
endif()
