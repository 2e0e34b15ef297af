#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent: runs apt-get update only when
# something is missing. Needs root (or sudo).
set -euo pipefail

packages=(
  cmake g++ make pkg-config ninja-build
  qt6-base-dev libcurl4-openssl-dev libpcre2-dev libcpp-httplib-dev libssl-dev openssl
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool fonts-wqy-microhei imagemagick
  tinyproxy-bin
  clang libclang-rt-14-dev
  ca-certificates
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
