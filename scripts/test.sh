#!/usr/bin/env bash
# The test command: installs the packages, cross-builds the core and the console front end for
# Windows, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer, runs the whole
# CTest suite (the Windows tests under Wine among it), then every fuzz target over its corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The Windows build of the core and the console front end with their tests (PCRE2, libcurl and
# FFmpeg from Debian's sources, cached outside the repository); the native suite runs them under
# Wine.
windows=build/windows-tests
started=$SECONDS
mkdir -p build
bash scripts/windows/cross-build.sh "$windows" core -DCMAKE_BUILD_TYPE=Release
echo "the Windows build took $((SECONDS - started)) s"
build=build/sanitize
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DQUILLANE_SANITIZE=ON -DQUILLANE_BUILD_TESTS=ON -DQUILLANE_WINDOWS_BUILD="$PWD/$windows"
cmake --build "$build" -j2
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j2 --timeout 600

# Every fuzz target over its committed corpus, for a bounded number of runs.
bash scripts/fuzz-corpora.sh 20000
