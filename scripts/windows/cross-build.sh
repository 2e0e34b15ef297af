#!/usr/bin/env bash
# Cross-builds Quillane for Windows into a build folder, with the libraries of
# scripts/windows/deps.sh:
#   bash scripts/windows/cross-build.sh BUILD_DIR core|all [CMAKE_OPTION]...
# core: PCRE2, libcurl and FFmpeg, for the core and the console front end (the window off);
# all: Qt too.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
what=$2
shift 2
prefixes=()
while read -r _ prefix; do
  prefixes+=("$prefix")
done < <(bash "$root/scripts/windows/deps.sh" "$what")
deps=$(IFS=';'; echo "${prefixes[*]}")
options=(-DQUILLANE_BUILD_DEMO=OFF)
[[ $what == core ]] && options+=(-DQUILLANE_BUILD_GUI=OFF)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW-w64.cmake" \
  -DQUILLANE_WINDOWS_DEPS="$deps" "${options[@]}" "$@" >"$build.configure.log" 2>&1 ||
  { tail -n 40 "$build.configure.log"; exit 1; }
cmake --build "$build" -j2
