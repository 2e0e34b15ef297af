#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: runs apt-get update only when
# something is missing. Needs root (or sudo).
set -euo pipefail

# librsvg2-bin renders the icon sizes at build time; desktop-file-utils, appstream and groff-base
# check what is installed (tests/install); cpack's Debian package computes its Depends with
# dpkg-shlibdeps (dpkg-dev), which needs file: without them the package has no Depends at all.
packages=(
  cmake g++ make pkg-config ninja-build
  qt6-base-dev libcurl4-openssl-dev libpcre2-dev libssl-dev openssl
  libavformat-dev libavcodec-dev libavutil-dev  # recordings remuxed into MP4
  libcpp-httplib-dev  # the page quillane-cli serve shows
  # The page's tests: a real browser driven through its WebDriver, and a systemd user manager.
  chromium chromium-driver python3-selenium systemd dbus-user-session
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool fonts-wqy-microhei imagemagick
  tinyproxy-bin
  ffmpeg mpv  # the demo stream: ffmpeg makes the clip, ffprobe and mpv read it in the tests
  clang libclang-rt-14-dev
  clang-format  # the test command checks that every source file is as clang-format writes it
  ca-certificates locales
  curl
  time  # GNU time -v: the recording benchmarks read each process's CPU time and peak memory
  librsvg2-bin
  desktop-file-utils appstream groff-base
  dpkg-dev file
  # The Windows build: Debian's MinGW-w64 (posix threads, for std::thread) and its tools, Wine
  # to run the Windows tests and programs, NSIS for the installer, GoogleTest's sources to build
  # for Windows; the libraries come from Debian's source packages (dpkg-dev unpacks them).
  g++-mingw-w64-x86-64-posix mingw-w64-tools wine wine64 nsis googletest
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests check that numbers and case ignore a decimal-comma and a Turkish locale.
for loc in de_DE tr_TR; do
  if ! locale -a 2>/dev/null | grep -qx "${loc}.utf8"; then
    "${sudo_cmd[@]}" localedef -i "$loc" -c -f UTF-8 "${loc}.UTF-8"
  fi
done
