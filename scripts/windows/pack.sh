#!/usr/bin/env bash
# Packs a Windows build (scripts/windows/cross-build.sh ... all) into
#   BUILD/quillane-VERSION-windows-x64.zip        both programs, the DLLs they need and nothing
#                                                 more, Qt's platform plugin and style, LICENSE,
#                                                 FFmpeg's and cpp-httplib's licences, a README
#                                                 in Chinese
#   BUILD/quillane-VERSION-windows-x64-setup.exe  the same as an installer (NSIS): Start menu
#                                                 entry, uninstaller, the programs' icon
#   bash scripts/windows/pack.sh BUILD QT_PREFIX FFMPEG_PREFIX HTTPLIB_PREFIX
# (the prefixes as scripts/windows/deps.sh all prints them).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
qt=$2
ffmpeg=$3
httplib=$4
version=$(sed -nE 's/^project\(Quillane VERSION ([0-9.]+).*/\1/p' "$root/CMakeLists.txt")
name=quillane-$version-windows-x64
stage=$build/pack/Quillane
compiler=x86_64-w64-mingw32-g++-posix
rm -rf "$build/pack" && mkdir -p "$stage/platforms" "$stage/styles"

cp "$build/src/gui/quillane.exe" "$build/src/cli/quillane-cli.exe" "$stage/"
cp "$qt"/bin/Qt6Core.dll "$qt"/bin/Qt6Gui.dll "$qt"/bin/Qt6Widgets.dll "$stage/"
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
  cp "$($compiler -print-file-name=$dll)" "$stage/"
done
imports() {
  find "$stage" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-objdump -p |
    sed -nE 's/^\s*DLL Name: (.*)$/\1/p' | tr 'A-Z' 'a-z' | sort -u
}
# FFmpeg's DLLs that the programs import, and those that these import in turn (libavformat
# needs libavcodec and libavutil).
ffmpeg_dlls=()
while true; do
  added=
  for dll in "$ffmpeg"/bin/*.dll; do
    file=$(basename "$dll")
    if [[ ! -e $stage/$file ]] && grep -qxF "${file,,}" <(imports); then
      cp "$dll" "$stage/"
      ffmpeg_dlls+=("$file")
      added=yes
    fi
  done
  [[ -n $added ]] || break
done
find "$stage" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip --strip-unneeded
# Text files with Windows line ends, the README with its byte order mark, for Notepad.
sed 's/$/\r/' "$root/LICENSE" >"$stage/LICENSE.txt"
sed 's/$/\r/' "$root/data/windows/README.zh.txt" >"$stage/README.txt"
# FFmpeg's DLLs go with the LGPL they are under and a word on where their source is.
if ((${#ffmpeg_dlls[@]})); then
  debian_version=$(cat "$ffmpeg/share/doc/ffmpeg/debian-source-version")
  names=$(printf '%s, ' "${ffmpeg_dlls[@]}")
  {
    cat <<EOF
${names%, }: FFmpeg's libraries, built as
shared libraries under the GNU Lesser General Public License, version 2.1 or later (below),
with nothing of FFmpeg's under the GPL or non-free. They are built unchanged from Debian's source
package ffmpeg, version $debian_version (FFmpeg's source with Debian's patches), which is
where their source comes from:

    apt-get source ffmpeg=$debian_version

and configured for MP4 files alone (scripts/windows/deps.sh in Quillane's source). Another
build of FFmpeg with the same major versions can take their place.

EOF
    cat "$ffmpeg/share/doc/ffmpeg/COPYING.LGPLv2.1"
  } | sed 's/$/\r/' >"$stage/FFmpeg-LICENSE.txt"
fi
# quillane-cli serve's page is made by cpp-httplib, compiled in: its MIT licence goes with it.
{
  echo "quillane-cli.exe includes cpp-httplib (the page of quillane-cli serve), under this licence:"
  echo
  cat "$httplib/share/doc/cpp-httplib/LICENSE"
} | sed 's/$/\r/' >"$stage/cpp-httplib-LICENSE.txt"

# Every DLL a program or plugin imports is either Windows' own or in the folder: nothing is
# missing, and nothing is there that nothing imports.
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comdlg32|winspool|ws2_32|crypt32|bcrypt|winmm|uxtheme|dwmapi|imm32|version|netapi32|userenv|shlwapi|wtsapi32|setupapi|secur32|msvcrt|mpr|rpcrt4|d3d9|dxgi|d3d11|dwrite|d2d1|authz|ncrypt|uuid|shcore)\.dll$'
needed=$(imports)
shipped=$(find "$stage" -maxdepth 1 -name '*.dll' -printf '%f\n' | tr 'A-Z' 'a-z' | sort -u)
missing=$(comm -23 <(grep -vE "$system_dlls|^api-ms-win-" <<<"$needed") <(echo "$shipped"))
unused=$(comm -13 <(echo "$needed") <(echo "$shipped"))
[[ -z $missing ]] || { echo "pack: DLLs the programs need but the folder lacks: $missing"; exit 1; }
[[ -z $unused ]] || { echo "pack: DLLs nothing imports: $unused"; exit 1; }

rm -f "$build/$name.zip"
(cd "$build/pack" && cmake -E tar cf "$build/$name.zip" --format=zip Quillane)

# The installer installs and removes exactly the staged files.
{
  echo '!macro InstallFiles'
  (cd "$stage" && find . -type d ! -name . -printf '  CreateDirectory "$INSTDIR\\%P"\n')
  (cd "$stage" && find . -type f -printf '%P\n') | while read -r file; do
    echo "  SetOutPath \"\$INSTDIR$(dirname "/$file" | sed 's|^/$||; s|/|\\|g')\""
    echo "  File \"$stage/$file\""
  done
  echo '  SetOutPath "$INSTDIR"'
  echo '!macroend'
  echo '!macro RemoveFiles'
  (cd "$stage" && find . -type f -printf '  Delete "$INSTDIR\\%P"\n' | sed 's|/|\\|g')
  (cd "$stage" && find . -mindepth 1 -type d -printf '  RMDir "$INSTDIR\\%P"\n' | sed 's|/|\\|g')
  echo '!macroend'
} >"$build/pack/files.nsh"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DICON="$build/data/quillane.ico" \
  -DOUTFILE="$build/$name-setup.exe" -X"!include $build/pack/files.nsh" \
  "$root/data/windows/quillane.nsi"
ls -l "$build/$name.zip" "$build/$name-setup.exe"
