# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (the posix threads variant, which
# std::thread needs): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64.cmake
#   -DQUILLANE_WINDOWS_DEPS="PREFIX;..." names the prefixes the Windows libraries are installed in.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-gcc-ar-posix)
set(CMAKE_RANLIB ${_triple}-gcc-ranlib-posix)

# Libraries, headers and CMake packages only from the MinGW sysroot and the Windows prefixes;
# programs (moc, windres, the host tools) from the build machine.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLANE_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${_triple} ${QUILLANE_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
