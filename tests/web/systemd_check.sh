#!/usr/bin/env bash
# The package's user unit under a systemd user manager: `systemctl --user enable --now
# quillane-serve` records the saved list (a live room of the demo site) and serves its page on
# 127.0.0.1:8765; `systemctl --user stop` ends it with exit 0 and every file finished.
#   bash systemd_check.sh QUILLANE_CLI DEMO_SITE UNIT_FILE
# The manager is the test's own, in a mount namespace of its own: /run/systemd there is a tmpfs
# that says the system runs systemd (a user manager will not start otherwise) and cgroups are
# mounted afresh, so the machine's /run and /sys are left as they are. Exit 77 (skipped) where
# no mount namespace can be made.
set -euo pipefail
cli=$1 site=$2 unit=$3
if [[ ${QUILLANE_IN_NAMESPACE:-} != 1 ]]; then
  if ! unshare -m true 2>/dev/null; then
    echo "SKIPPED: no mount namespace can be made here (unshare -m needs root)"
    exit 77
  fi
  exec env QUILLANE_IN_NAMESPACE=1 unshare -m bash "$0" "$@"
fi

work=$(mktemp -d)
manager=
cleanup() {
  systemctl --user stop quillane-serve >/dev/null 2>&1 || true
  [[ -n $manager ]] && kill "$manager" 2>/dev/null || true
  [[ -n ${site_pid:-} ]] && kill "$site_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAILED: $*"
  systemctl --user status quillane-serve --no-pager 2>&1 | tail -n 20 || true
  tail -n 20 "$work/manager.log" 2>/dev/null || true
  exit 1
}
for program in /lib/systemd/systemd systemctl curl ffprobe; do
  command -v "$program" >/dev/null || fail "$program is missing (scripts/install-deps.sh installs it)"
done
if curl -s -o /dev/null http://127.0.0.1:8765/; then fail "something answers on 127.0.0.1:8765"; fi

"$site" --ca-out "$work/ca.pem" >"$work/site.out" 2>&1 &
site_pid=$!
for _ in $(seq 100); do grep -q ORIGIN "$work/site.out" && break; sleep 0.1; done
origin=$(awk '/^ORIGIN/ {print $2}' "$work/site.out")
[[ -n $origin ]] || fail "no demo site"

# A user's home: the site and the list in its settings, the unit where a user's own go, with
# the program of this build in place of the installed one.
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
unset XDG_CONFIG_HOME DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME/.config/quillane" "$HOME/.config/systemd/user" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '{"origin": "%s", "caFile": "%s"}\n' "$origin" "$work/ca.pem" >"$HOME/.config/quillane/settings.json"
printf '{"rooms": [{"room": "100100"}]}\n' >"$HOME/.config/quillane/watch.json"
sed "s|/usr/bin/quillane-cli|$cli|" "$unit" >"$HOME/.config/systemd/user/quillane-serve.service"
grep -q "^ExecStart=$cli serve" "$HOME/.config/systemd/user/quillane-serve.service" ||
  fail "the unit starts no quillane-cli serve"

# A cgroup hierarchy of the namespace's own for the manager: a root made by debootstrap has none
# mounted (cgroup v2 mounts wherever the kernel has it, beside v1 controllers too).
mount -t cgroup2 none /sys/fs/cgroup 2>/dev/null || true
mkdir -p /run/systemd
mount -t tmpfs tmpfs /run/systemd
mkdir /run/systemd/system
/lib/systemd/systemd --user >"$work/manager.log" 2>&1 &
manager=$!
for _ in $(seq 100); do [[ -S $XDG_RUNTIME_DIR/systemd/private ]] && break; sleep 0.1; done
[[ -S $XDG_RUNTIME_DIR/systemd/private ]] || { cat "$work/manager.log"; fail "no user manager"; }

systemctl --user enable --now quillane-serve || fail "systemctl --user enable --now failed"
folder=$HOME/Videos/Quillane/100100
rooms=
for _ in $(seq 150); do
  rooms=$(curl -s http://127.0.0.1:8765/api/rooms || true)
  [[ $rooms == *'"state":"recording"'* && -d $folder ]] && break
  sleep 0.2
done
[[ $rooms == *'"room":"100100"'*'"state":"recording"'* ]] || fail "the page shows no recording: $rooms"
echo "the unit records 100100 into $folder and serves its page: $rooms"
sleep 2

systemctl --user stop quillane-serve || fail "systemctl --user stop failed"
status=$(systemctl --user show -p ExecMainStatus --value quillane-serve)
result=$(systemctl --user show -p Result --value quillane-serve)
[[ $status == 0 && $result == success ]] || fail "stopped with status $status, result $result"
if find "$folder" -name '*.part' | grep -q .; then fail "a file was left unfinished"; fi
files=("$folder"/*.flv)
[[ -f ${files[0]} ]] || fail "no finished file in $folder"
format=$(ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 "${files[0]}") ||
  fail "ffprobe cannot read ${files[0]}"
[[ $format == flv ]] || fail "${files[0]} is $format"
echo "systemctl --user stop: exit status 0, result success, ${files[*]##*/} finished"
