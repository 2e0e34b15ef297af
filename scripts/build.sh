#!/usr/bin/env bash
# Installs the packages, configures and builds the program in build/release.
# Extra arguments go to CMake's configure step (for example -DQUILLANE_SITE_ORIGIN=https://...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLANE_BUILD_TESTS=OFF "$@"
cmake --build build/release -j2
