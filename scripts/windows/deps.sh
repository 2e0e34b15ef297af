#!/usr/bin/env bash
# Builds the Windows libraries Quillane needs from Debian's own source packages, configured for
# Windows, into a cache outside the repository that later runs reuse:
#   bash scripts/windows/deps.sh core   PCRE2, libcurl, FFmpeg, cpp-httplib: the core and the
#                                       console front end
#   bash scripts/windows/deps.sh all    and Qt's base: the window
# Prints one line per library, NAME PREFIX. Each prefix is keyed on its recipe below, the
# toolchain file and the source package's version, so that a change of either builds it anew.
# Sources come through a private apt configuration made from the machine's own apt sources
# (turned into deb-src): nothing in /etc/apt changes.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
toolchain=$root/cmake/MinGW-w64.cmake
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quillane-windows
jobs=${QUILLANE_WINDOWS_JOBS:-2}
mkdir -p "$cache"

say() { echo "windows deps: $*" >&2; }

# A private apt that knows the machine's source packages.
apt_config=$cache/apt/apt.conf
prepare_apt() {
  local dir=$cache/apt
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/sources"
  : >"$dir/sources/machine.sources"
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] && sed -E 's/^Types:.*/Types: deb-src/' "$file" >>"$dir/sources/machine.sources"
    echo >>"$dir/sources/machine.sources"
  done
  sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    2>/dev/null >"$dir/sources/machine.list" || true
  cat >"$apt_config" <<EOF
Dir::Etc::SourceList "$dir/sources/machine.list";
Dir::Etc::SourceParts "$dir/sources";
Dir::State::Lists "$dir/lists";
Dir::Cache "$dir/cache";
APT::Sandbox::User "root";
EOF
  APT_CONFIG=$apt_config apt-get update -qq >&2 || say "apt-get update failed; using the lists there are"
}

# The newest version of a source package, or the pinned one.
source_version() {
  local wanted=$1
  if [[ $wanted == *=* ]]; then
    echo "${wanted#*=}"
    return
  fi
  APT_CONFIG=$apt_config apt-cache showsrc "$wanted" | awk '/^Version:/ {print $2}' | sort -V | tail -n 1
}

# A version as folder names carry it: without its epoch, as Debian names its files (make takes
# the colon for one of its own).
folder_version() { echo "${1#*:}"; }

# Downloads and unpacks a source package (with Debian's patches applied); prints its folder.
unpack_source() {
  local name=$1 version=$2 dir
  dir=$cache/src/$name-$(folder_version "$version")
  if [[ ! -f $dir/.unpacked ]]; then
    rm -rf "$dir" && mkdir -p "$dir/download"
    (cd "$dir/download" && APT_CONFIG=$apt_config apt-get source --download-only -qq "$name=$version" >&2)
    dpkg-source --no-check -x "$dir"/download/*.dsc "$dir/tree" >&2
    touch "$dir/.unpacked"
  fi
  echo "$dir/tree"
}

# PCRE2: static, the 8-bit library only, with JIT.
recipe_pcre2() {
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$3" -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON \
    -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF -DPCRE2_BUILD_PCRE2_32=OFF \
    -DPCRE2_SUPPORT_JIT=ON -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF
}

# libcurl: static, HTTP only, TLS by Schannel (Windows' own certificate store checks the site;
# a CA file still works), no built-in CA paths (the build machine's would be built in), none of
# the optional libraries.
recipe_curl() {
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$3" -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DENABLE_MANUAL=OFF -DHTTP_ONLY=ON -DENABLE_UNICODE=ON \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
    -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF \
    -DUSE_WIN32_IDN=OFF -DCURL_USE_LIBPSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_GSSAPI=OFF
}

# Qt's base: shared Core, Gui, Widgets and the Windows platform plugin, with Debian's host Qt of
# the same version as the host tools. Dynamic OpenGL stays off only with INPUT_opengl=no; the
# tablet feature needs headers Debian's tarball drops.
recipe_qt() {
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$3" -DBUILD_SHARED_LIBS=ON \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_printsupport=OFF \
    -DFEATURE_testlib=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF \
    -DFEATURE_icu=OFF -DFEATURE_zstd=OFF -DFEATURE_pkg_config=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_jpeg=OFF
}

# FFmpeg: shared libavformat, libavcodec and libavutil (DLLs with import libraries, headers and
# pkg-config files), LGPL, with what remuxing a recording into MP4 needs and nothing else: the
# MP4 and MOV muxers (with what they select themselves), the MOV reader that checks the result,
# and plain files. No external library is looked for, so nothing of the build machine gets in.
# Windows' own threads: the recorder may remux from several threads at once, and without a
# threads library FFmpeg's one-time set-ups and its log lock are not safe for that. No NASM among
# the packages: remuxing copies packets and runs none of the assembly. libavutil takes its clock
# from MinGW's threads library, linked in, so that the DLLs need no MinGW DLL beside them.
recipe_ffmpeg() {
  (cd "$2" && "$1/configure" --prefix="$3" --target-os=mingw32 --arch=x86_64 \
    --enable-cross-compile --cross-prefix=x86_64-w64-mingw32- --cc=x86_64-w64-mingw32-gcc-posix \
    --pkg-config=false --enable-shared --disable-static --disable-autodetect --enable-w32threads \
    --disable-programs --disable-doc --disable-avdevice --disable-avfilter --disable-swscale \
    --disable-swresample --disable-postproc --disable-network --disable-x86asm \
    --disable-everything --enable-muxer=mp4,mov --enable-demuxer=mov --enable-protocol=file \
    --extra-libs=-l:libwinpthread.a)
}

# What FFmpeg's install leaves out and its DLLs are shipped with: its licence (the LGPL) and
# the source package's version the build is made from.
finish_ffmpeg() {
  local doc=$2/share/doc/ffmpeg
  mkdir -p "$doc"
  cp "$1/COPYING.LGPLv2.1" "$doc/"
  echo "$3" >"$doc/debian-source-version"
}

# cpp-httplib: the single header of its source (Debian's binary package splits it into a
# library), with its licence; nothing to compile, the programs that serve a page compile it in.
recipe_httplib() {
  mkdir -p "$2"
  printf 'all:\ninstall:\n\tinstall -D -m 644 "%s" "$(DESTDIR)%s"\n\tinstall -D -m 644 "%s" "$(DESTDIR)%s"\n' \
    "$1/httplib.h" "$3/include/httplib.h" "$1/LICENSE" "$3/share/doc/cpp-httplib/LICENSE" \
    >"$2/Makefile"
}

# The two ways a library is built and installed into a staging folder: CMake's, and a configure
# script's Makefile (make install with DESTDIR).
compile_cmake() { nice -n 19 cmake --build "$1" -j"$jobs"; }
install_cmake() { DESTDIR=$2 cmake --install "$1"; }
compile_make() { nice -n 19 make -C "$1" -j"$jobs"; }
install_make() { make -C "$1" install DESTDIR="$2"; }

failed() {
  say "$1 failed; see $cache/$1.log"
  tail -n 30 "$cache/$1.log" >&2
  exit 1
}

# Builds one library unless its prefix is in the cache; prints NAME PREFIX. KIND is cmake (the
# default) or make. A function finish_NAME, when there is one, adds to the installed files
# (SOURCE_TREE STAGED_PREFIX VERSION).
build() {
  local name=$1 package=$2 wanted=$3 kind=${4:-cmake}
  local version key prefix
  version=$(source_version "$wanted")
  [[ -n $version ]] || { say "no source package $wanted"; exit 1; }
  key=$({ declare -f "recipe_$name" "finish_$name" || true; cat "$toolchain"; } | sha256sum |
    cut -c1-12)
  prefix=$cache/$name-$(folder_version "$version")-$key
  if [[ ! -f $prefix/.complete ]]; then
    local tree work started=$SECONDS
    tree=$(unpack_source "$package" "$version")
    work=$cache/work/$name
    # A build that was stopped goes on where it was, when it was made by the same recipe.
    if [[ $(cat "$work/.key" 2>/dev/null) != "$version-$key" ]]; then
      rm -rf "$work"
      mkdir -p "$work"
      echo "$version-$key" >"$work/.key"
      : >"$cache/$name.log"
    fi
    rm -rf "$prefix" "$work/stage"
    mkdir -p "$work/build"
    say "building $name $version (key $key)"
    # CMake configures again over what it built; a configure script runs once per work folder,
    # as it rewrites what the Makefile reads and takes a while of test compiles.
    if [[ $kind == cmake || ! -f $work/build/.configured ]]; then
      "recipe_$name" "$tree" "$work/build" "$prefix" >>"$cache/$name.log" 2>&1 || failed "$name"
      touch "$work/build/.configured"
    fi
    "compile_$kind" "$work/build" >>"$cache/$name.log" 2>&1 || failed "$name"
    "install_$kind" "$work/build" "$work/stage" >>"$cache/$name.log" 2>&1 || failed "$name"
    if declare -F "finish_$name" >/dev/null; then
      "finish_$name" "$tree" "$work/stage$prefix" "$version" >>"$cache/$name.log" 2>&1 ||
        failed "$name"
    fi
    mv "$work/stage$prefix" "$prefix"
    rm -rf "$work"
    touch "$prefix/.complete"
    say "$name took $((SECONDS - started)) s"
  fi
  echo "$name $prefix"
}

what=${1:-core}
prepare_apt
# 10.42-1: the security update's source files were missing from the archive.
build pcre2 pcre2 pcre2=10.42-1
build curl curl curl
build ffmpeg ffmpeg ffmpeg make
build httplib cpp-httplib cpp-httplib make
if [[ $what == all ]]; then
  build qt qt6-base qt6-base
fi
