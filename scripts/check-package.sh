#!/usr/bin/env bash
# Builds the Debian package, checks it with lintian, and installs it on a fresh Debian 12 root
# as a new machine would: `apt-get install ./quillane_VERSION_amd64.deb`, then quillane-cli
# --version, quillane --version and quillane --help from PATH, without a display. Needs root
# and the Debian mirror. Not part of the test command (it takes minutes and a mirror).
#
# The fresh root is a minimal debootstrap of bookworm, made once and then kept: by default in
# the same cache as the project's fresh-check tool (${XDG_CACHE_HOME:-$HOME/.cache}/quillane-fresh/
# root), or where QUILLANE_FRESH_ROOT says. Each run works on a copy of it, so the root itself
# stays fresh.
#   bash scripts/check-package.sh            build in build/package, lintian, fresh-root check
#   bash scripts/check-package.sh --no-root  build and lintian only
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
for tool in lintian debootstrap; do
  command -v "$tool" >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$tool" >/dev/null
done

build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLANE_BUILD_TESTS=OFF \
  -DQUILLANE_BUILD_DEMO=OFF >/dev/null
cmake --build "$build" -j2
version=$(sed -n 's/^#define QUILLANE_VERSION "\(.*\)"$/\1/p' "$build/generated/QuillaneVersion.h")
deb=quillane_${version}_amd64.deb
rm -f "$build/$deb"
(cd "$build" && cpack -G DEB)
[[ -f $build/$deb ]] || { echo "cpack made no $deb"; exit 1; }

echo "== the package"
dpkg-deb --info "$build/$deb"
depends=$(dpkg-deb --field "$build/$deb" Depends)
for library in libqt6widgets6 libcurl4 libpcre2-8-0; do
  [[ $depends == *"$library "* ]] || { echo "Depends lacks $library: $depends"; exit 1; }
done

echo "== lintian"
lintian --fail-on error --pedantic --display-info "$build/$deb"
echo "lintian: no errors"

[[ ${1:-} == --no-root ]] && exit 0

echo "== a fresh Debian 12 root"
fresh=${QUILLANE_FRESH_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/quillane-fresh/root}
if [[ ! -d $fresh/usr ]]; then
  mirror=$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null)
  [[ -n $mirror ]] || mirror=$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null)
  echo "making a minimal Debian 12 root in $fresh (about a minute)"
  mkdir -p "$(dirname "$fresh")"
  debootstrap --variant=minbase bookworm "$fresh" "$mirror" >/dev/null ||
    { rm -rf "$fresh"; echo "debootstrap failed"; exit 1; }
fi
scratch=$(mktemp -d /tmp/quillane-package-check.XXXXXX)
root=$scratch/root
cleanup() {
  umount "$root/proc" "$root/dev" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
cp -a "$fresh" "$root"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
cp /etc/resolv.conf "$root/etc/"
cp "$build/$deb" "$root/tmp/"

in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
in_root apt-get update -qq
in_root apt-get install -y -qq "./tmp/$deb" </dev/null >"$scratch/apt.log" 2>&1 ||
  { tail -n 30 "$scratch/apt.log"; echo "apt-get install failed"; exit 1; }
grep '^Setting up quillane' "$scratch/apt.log"

# Each: the exit status expected, then the command. Without a display the window program says
# so in one line and exits with 1.
checks=(
  "0 quillane-cli --version"
  "0 quillane-cli --help"
  "0 quillane --version"
  "0 quillane --help"
  "1 quillane"
)
status=0
for entry in "${checks[@]}"; do
  want=${entry%% *} command=${entry#* }
  echo "\$ $command"
  got=0
  in_root sh -c "cd /tmp && $command" 2>&1 || got=$?
  if [[ $got -ne $want ]]; then
    echo "exit status $got, not $want"
    status=1
  fi
done
for program in quillane quillane-cli; do
  in_root sh -c "command -v $program" || { echo "$program is not on the PATH"; status=1; }
done
if [[ $status -eq 0 ]]; then
  echo "fresh root: the package installs and both programs run from the PATH"
else
  echo "fresh root: a command did not do what it should"
fi
exit $status
