#!/usr/bin/env bash
# Builds Quillane for 64-bit Windows on this Debian machine and packs it:
#   build/windows-release/quillane-VERSION-windows-x64.zip        unzip and run quillane.exe
#   build/windows-release/quillane-VERSION-windows-x64-setup.exe  the installer
# Debian's MinGW-w64 compiles; PCRE2, libcurl, FFmpeg and Qt's base are built from Debian's
# source packages into ${XDG_CACHE_HOME:-~/.cache}/quillane-windows the first time (Qt takes
# about half an hour on two cores, FFmpeg two minutes) and reused after. With --check it then
# runs the packed programs under Wine (scripts/windows/check-package.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build/windows-release
mkdir -p build
bash scripts/windows/cross-build.sh "$build" all -DCMAKE_BUILD_TYPE=Release \
  -DQUILLANE_BUILD_TESTS=OFF
deps=$(bash scripts/windows/deps.sh all)
qt=$(awk '$1 == "qt" {print $2}' <<<"$deps")
ffmpeg=$(awk '$1 == "ffmpeg" {print $2}' <<<"$deps")
httplib=$(awk '$1 == "httplib" {print $2}' <<<"$deps")
bash scripts/windows/pack.sh "$build" "$qt" "$ffmpeg" "$httplib"
if [[ ${1:-} == --check ]]; then
  bash scripts/windows/check-package.sh "$build"
fi
