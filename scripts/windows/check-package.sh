#!/usr/bin/env bash
# Checks the packed Windows build under Wine, as a person on Windows would use it, against the
# local demo site running natively on 127.0.0.1:
#   bash scripts/windows/check-package.sh BUILD      (BUILD as scripts/build-windows.sh left it)
# The installer installs silently; the Start menu entry is there; the console front end runs
# from the install folder (a lookup, a recording with a Chinese name that ffprobe reads); the
# window runs from there on Xvfb (its caption, a room lookup, the categories: screenshots in
# BUILD/check); the uninstaller removes what was installed. Wine's Schannel checks nothing
# without a CA file, so every run names one.
set -euo pipefail
# Wine passes names and arguments to Windows by the locale's character set: UTF-8 for Chinese ones.
export LC_ALL=C.UTF-8
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
version=$(sed -nE 's/^project\(Quillane VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
setup=$build/quillane-$version-windows-x64-setup.exe
check=$build/check
rm -rf "$check" && mkdir -p "$check"
say() { echo "check: $*"; }
fail() { echo "check FAILED: $*"; exit 1; }

# The demo site, built natively.
native=$root/build/windows-check-site
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLANE_BUILD_TESTS=OFF \
  -DQUILLANE_BUILD_GUI=OFF >"$check/site-configure.log" 2>&1
cmake --build "$native" -j2 --target quillane-demo-site >"$check/site-build.log" 2>&1
"$native/demo/quillane-demo-site" --ca-out "$check/ca.pem" >"$check/site.out" 2>&1 &
site=$!
xvfb=
cleanup() {
  kill "$site" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
  WINEPREFIX=$check/wine wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do grep -q '^ORIGIN ' "$check/site.out" && break; sleep 0.1; done
origin=$(awk '/^ORIGIN /{print $2}' "$check/site.out")
[[ -n $origin ]] || fail "the demo site did not start"
say "demo site at $origin"

export WINEPREFIX=$check/wine WINEDEBUG=-all
wineboot -i >/dev/null 2>&1
drive=$WINEPREFIX/drive_c
folder="$drive/Program Files/Quillane"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Quillane.lnk"

wine "$setup" /S
wineserver -w
[[ -f $folder/quillane.exe && -f $folder/quillane-cli.exe ]] || fail "nothing installed in $folder"
[[ -f $menu ]] || fail "no Start menu entry at $menu"
say "installed: $(cd "$folder" && find . -type f | sort | tr '\n' ' ')"
say "Start menu entry: ${menu#"$drive/"}"

# FFmpeg: the console front end imports libavformat, which imports libavcodec and libavutil;
# all three are in the folder, with FFmpeg's licence (the LGPL, Windows line ends, and where the
# source comes from).
imports() { x86_64-w64-mingw32-objdump -p "$@" | sed -nE 's/^\s*DLL Name: (.*)$/\1/p'; }
avformat=$(imports "$folder/quillane-cli.exe" | grep -xiE 'avformat-[0-9]+\.dll') ||
  fail "quillane-cli.exe imports no avformat DLL"
ffmpeg_dlls=("$avformat")
for dll in $(imports "$folder/$avformat" | grep -xiE '(avcodec|avutil)-[0-9]+\.dll'); do
  ffmpeg_dlls+=("$dll")
done
[[ ${#ffmpeg_dlls[@]} -eq 3 ]] ||
  fail "$avformat imports ${ffmpeg_dlls[*]:1} of FFmpeg, not avcodec and avutil"
for dll in "${ffmpeg_dlls[@]}"; do
  [[ -f $folder/$dll ]] || fail "$dll is not installed"
done
licence=$folder/FFmpeg-LICENSE.txt
[[ -f $licence ]] || fail "FFmpeg-LICENSE.txt is not installed"
grep -q 'GNU LESSER GENERAL PUBLIC LICENSE' "$licence" || fail "FFmpeg-LICENSE.txt holds no LGPL"
grep -q 'Version 2.1, February 1999' "$licence" || fail "FFmpeg-LICENSE.txt holds no LGPL 2.1"
grep -q "apt-get source ffmpeg=" "$licence" || fail "FFmpeg-LICENSE.txt names no source package"
! grep -qv $'\r$' "$licence" || fail "FFmpeg-LICENSE.txt has lines without Windows line ends"
say "FFmpeg: ${ffmpeg_dlls[*]} and FFmpeg-LICENSE.txt installed"
grep -q 'MIT License' "$folder/cpp-httplib-LICENSE.txt" ||
  fail "cpp-httplib-LICENSE.txt is not installed with the MIT licence"

cli='C:\Program Files\Quillane\quillane-cli.exe'
rows=$(wine "$cli" --site "$origin" --ca-file "$check/ca.pem" room 100100)
printf '%s\n' "$rows" >"$check/room.txt"
[[ $(wc -l <<<"$rows") -eq 3 && $rows == 蓝光4M$'\t'https://* ]] || fail "room 100100: $rows"
say "quillane-cli room 100100 from the install folder:"
printf '  %s\n' "$rows"
wine "$cli" --site "$origin" --ca-file "$check/ca.pem" record 100100 -o "$check/直播 录像.flv" \
  --duration 3 2>"$check/record.txt"
probe=$(ffprobe -v error -show_entries format=format_name,duration -of csv=p=0 "$check/直播 录像.flv")
[[ $probe == flv,* ]] || fail "ffprobe does not read the recording: $probe"
say "recorded \"直播 录像.flv\": ffprobe reads $probe"

# The window on a virtual screen; keys go to it as a person's would.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
sleep 1
export DISPLAY=$display
wine 'C:\Program Files\Quillane\quillane.exe' --site "$origin" --ca-file "$check/ca.pem" \
  >"$check/window.log" 2>&1 &
window=$(timeout 120 xdotool search --sync --onlyvisible --name 'Quillane' | head -n 1) ||
  fail "the window did not show (see $check/window.log)"
sleep 2
say "window caption: $(xdotool getwindowname "$window")"
import -window root "$check/1-started.png"
xdotool windowactivate --sync "$window" 2>/dev/null || true
xdotool type --delay 50 100100
xdotool key Return
sleep 4
import -window root "$check/2-room-100100.png"
# Tab from the room box past its button to the category button, which Space presses.
xdotool key Tab Tab Tab space
sleep 4
import -window root "$check/3-categories.png"
say "screenshots: $check/1-started.png 2-room-100100.png 3-categories.png"
wineserver -k 2>/dev/null || true
kill "$xvfb" 2>/dev/null || true
xvfb=

wine 'C:\Program Files\Quillane\uninstall.exe' /S
wineserver -w
[[ ! -e $folder ]] || fail "the uninstaller left $(cd "$folder" && find . | tr '\n' ' ')"
[[ ! -e $menu ]] || fail "the uninstaller left the Start menu entry"
say "uninstalled: the folder and the Start menu entry are gone"
say "passed"
