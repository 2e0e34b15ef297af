#!/usr/bin/env bash
# check_install.sh BUILD_DIR VERSION CHECK: installs the build into a temporary DESTDIR under
# /usr, as the package does, and runs one CHECK on what was installed:
#   validators  desktop-file-validate and appstreamcli validate --no-net pass, and say nothing
#   layout      exactly the expected files; icons of their sizes; gzip -9n files; man pages
#               that groff renders without a warning; entries that name each other
#   programs    the installed programs run from there and tell their version and usage
#   completion  the bash completion offers the commands and options of quillane-cli
set -euo pipefail
build=$1 version=$2 check=$3
destdir=$(mktemp -d)
trap 'rm -rf "$destdir"' EXIT
DESTDIR=$destdir cmake --install "$build" --prefix /usr >/dev/null
usr=$destdir/usr
id=org.quillane.Quillane
desktop=$usr/share/applications/$id.desktop
metainfo=$usr/share/metainfo/$id.metainfo.xml
sizes=(16 32 48 64 128 256)
fail() { echo "FAILED: $*"; exit 1; }

check_validators() {
  local out
  out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
  [[ -z $out ]] || fail "desktop-file-validate says: $out"
  echo "desktop-file-validate: no complaint"
  out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli: $out"
  echo "appstreamcli validate --no-net: $out"
  [[ $out == *"Validation was successful"* ]] || fail "appstreamcli did not report success"
  [[ $out != *"W: "* && $out != *"E: "* && $out != *"I: "* ]] || fail "appstreamcli remarks"
}

check_layout() {
  local expected=(
    bin/quillane
    bin/quillane-cli
    lib/systemd/user/quillane-serve.service
    share/applications/$id.desktop
    share/bash-completion/completions/quillane-cli
    share/doc/quillane/changelog.gz
    share/doc/quillane/copyright
    share/icons/hicolor/scalable/apps/$id.svg
    share/man/man1/quillane-cli.1.gz
    share/man/man1/quillane.1.gz
    share/metainfo/$id.metainfo.xml
  )
  local size
  for size in "${sizes[@]}"; do expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png"); done
  diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$usr" && find . -type f | sed 's|^\./||' | sort) ||
    fail "the installed files differ from the expected ones (< expected, > installed)"
  [[ -x $usr/bin/quillane && -x $usr/bin/quillane-cli ]] || fail "a program is not executable"

  for size in "${sizes[@]}"; do
    file "$usr/share/icons/hicolor/${size}x${size}/apps/$id.png" |
      grep -q "PNG image data, $size x $size," || fail "the ${size}x${size} icon is not that size"
  done

  # gzip -9n: flags 0 (no file name), time stamp 0, extra flags 2 (best compression).
  local gz header
  for gz in "$usr"/share/man/man1/*.gz "$usr"/share/doc/quillane/changelog.gz; do
    gzip -t "$gz" || fail "$gz is no gzip file"
    header=$(od -An -tu1 -j3 -N6 "$gz" | xargs)
    [[ $header == "0 0 0 0 0 2" ]] || fail "$gz: gzip header $header is not that of gzip -9n"
  done

  local page warnings
  for page in quillane quillane-cli; do
    warnings=$(zcat "$usr/share/man/man1/$page.1.gz" | groff -k -man -Tutf8 -ww -z 2>&1)
    [[ -z $warnings ]] || fail "$page.1: $warnings"
    zcat "$usr/share/man/man1/$page.1.gz" | grep -q "^\.TH .*\"Quillane $version\"" ||
      fail "$page.1 does not carry version $version"
  done

  grep -qx "Exec=quillane" "$desktop" || fail "the desktop entry does not start quillane"
  grep -qx "Icon=$id" "$desktop" || fail "the desktop entry does not name the icon $id"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo lacks release $version"
  grep -q "^License: MIT$" "$usr/share/doc/quillane/copyright" || fail "copyright names no MIT licence"
  zcat "$usr/share/doc/quillane/changelog.gz" | head -n 1 | grep -q "^quillane ($version) " ||
    fail "the changelog does not start with version $version"
  echo "layout: ${#expected[@]} files as expected"
}

check_programs() {
  local out
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/quillane" --version)
  [[ $out == "quillane $version" ]] || fail "quillane --version says: $out"
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/quillane" --help)
  [[ $out == "usage: quillane "* ]] || fail "quillane --help says: $out"
  out=$("$usr/bin/quillane-cli" --help)
  [[ $out == "usage: quillane-cli "* ]] || fail "quillane-cli --help says: $out"
  echo "the installed programs run: quillane $version"
}

check_completion() {
  local script=$usr/share/bash-completion/completions/quillane-cli
  bash -n "$script" || fail "the completion script does not parse"
  # Each case: the words on the line (the last one being completed), then the offers expected.
  local cases=(
    "quillane-cli |room record watch serve repair categories live"
    "quillane-cli r|room record repair"
    "quillane-cli s|serve"
    "quillane-cli serve --l|--list --listen"
    "quillane-cli serve --listen |"
    "quillane-cli rec|record"
    "quillane-cli l|live"
    "quillane-cli -|--site --ca-file --json --help --version --quality --url --play --player -o --duration --force --retry-for --no-retry --segment-time --segment-size --interval --add --remove --list --on-part-done --mp4 --keep-flv --listen --password-file --new-password"
    "quillane-cli --j|--json"
    "quillane-cli --json |room record watch serve repair categories live"
    "quillane-cli --site https://a.example |room record watch serve repair categories live"
    "quillane-cli --quality best |room record watch serve repair categories live"
    "quillane-cli --player |"
    "quillane-cli --ca-file ca.pem c|categories"
    "quillane-cli room |"
    "quillane-cli live 1 |"
    "quillane-cli room --|--site --ca-file --json --help --version --quality --url --play --player --duration --force --retry-for --no-retry --segment-time --segment-size --interval --add --remove --list --on-part-done --mp4 --keep-flv --listen --password-file --new-password"
    "quillane-cli w|watch"
    "quillane-cli record 1 --segment-size |"
    "quillane-cli watch --interval 30 |"
    "quillane-cli room --p|--play --player --password-file"
    "quillane-cli --site |"
    "quillane-cli record 1 -o a.flv --m|--mp4"
  )
  local entry line want got
  for entry in "${cases[@]}"; do
    line=${entry%%|*} want=${entry#*|}
    got=$(cd "$destdir" && bash -c '
      source "$1"; shift
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=()
      complete -p quillane-cli >/dev/null && _quillane_cli && echo "${COMPREPLY[*]}"' \
      _ "$script" ${line% *} "${line##* }")
    [[ $got == "$want" ]] || fail "completing \"$line\": got \"$got\", expected \"$want\""
  done
  # --ca-file offers file names.
  touch "$destdir/ca.pem"
  got=$(cd "$destdir" && bash -c 'source "$1"; COMP_WORDS=(quillane-cli --ca-file ca.)
    COMP_CWORD=2; _quillane_cli; echo "${COMPREPLY[*]}"' _ "$script")
  [[ $got == "ca.pem" ]] || fail "completing a file after --ca-file: got \"$got\""
  got=$(cd "$destdir" && bash -c 'source "$1"; COMP_WORDS=(quillane-cli record 1 -o ca.)
    COMP_CWORD=4; _quillane_cli; echo "${COMPREPLY[*]}"' _ "$script")
  [[ $got == "ca.pem" ]] || fail "completing a file after -o: got \"$got\""
  got=$(cd "$destdir" && bash -c 'source "$1"; COMP_WORDS=(quillane-cli serve --password-file ca.)
    COMP_CWORD=3; _quillane_cli; echo "${COMPREPLY[*]}"' _ "$script")
  [[ $got == "ca.pem" ]] || fail "completing a file after --password-file: got \"$got\""
  # repair's operands are file names.
  touch "$destdir/show.flv"
  got=$(cd "$destdir" && bash -c 'source "$1"; COMP_WORDS=(quillane-cli repair sh)
    COMP_CWORD=2; _quillane_cli; echo "${COMPREPLY[*]}"' _ "$script")
  [[ $got == "show.flv" ]] || fail "completing a file after repair: got \"$got\""
  echo "completion: ${#cases[@]} lines and a file name complete as expected"
}

"check_$check"
