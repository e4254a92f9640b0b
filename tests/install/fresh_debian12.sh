#!/usr/bin/env bash
# Installs the Debian package into a fresh Debian 12 root (debootstrap, from
# Debian's archive), starts the program there on a virtual display against
# the demo portal of this checkout and saves a screenshot. Run by hand, as
# root and with the network; not part of the test suite.
#
#   tests/install/fresh_debian12.sh zimbrel_VERSION_amd64.deb PORT OUT_FOLDER
#
# PORT is the demo portal's port the package was built for
# (-DZIMBREL_PORTAL_BASE=http://127.0.0.1:PORT).
set -euo pipefail
deb=$(realpath "${1:?usage: $0 package.deb port out-folder}")
port=${2:?usage: $0 package.deb port out-folder}
out=$(mkdir -p "${3:?usage: $0 package.deb port out-folder}" && realpath "$3")
repo=$(cd "$(dirname "$0")/../.." && pwd)
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null

work=$(mktemp -d)
root=$work/root
xvfb="" mounted=()
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  # Ends the program and anything else still running inside the root.
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -KILL "$pid" 2>/dev/null
  done
  sleep 1
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null; done
  "$repo/scripts/demo-portal.sh" stop "$port" >/dev/null 2>&1
  rm -rf "$work"
  return 0
}
trap cleanup EXIT

echo "debootstrap bookworm (minbase)..."
debootstrap --variant=minbase bookworm "$root" >"$out/debootstrap.log" 2>&1
before=$(chroot "$root" dpkg-query -W -f='${Package}\n' | wc -l)
for m in proc sys dev dev/shm dev/pts; do
  mkdir -p "$root/$m"
  mount --bind "/$m" "$root/$m"
  mounted+=("$root/$m")
done
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
mounted+=("$root/tmp/.X11-unix")
cp "$deb" "$root/tmp/"
echo "apt install ./$(basename "$deb") in the root..."
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y "./tmp/$(basename "$deb")" \
  >"$out/apt-install.log" 2>&1
after=$(chroot "$root" dpkg-query -W -f='${Package}\n' | wc -l)
echo "installed $((after - before)) packages: $(chroot "$root" dpkg-query -W -f='${Package} ${Version}' zimbrel)"

"$repo/scripts/demo-portal.sh" start "$port" >/dev/null
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
chroot "$root" env -i DISPLAY=":$display" HOME=/root PATH=/usr/bin:/bin LANG=C.UTF-8 zimbrel \
  >"$out/zimbrel.log" 2>&1 &
sleep 12
DISPLAY=":$display" import -window root "$out/debian12.png"
if ! kill -0 $! 2>/dev/null; then echo "the program ended early; see $out/zimbrel.log"; exit 1; fi
echo "running in the root; screenshot: $out/debian12.png"
