#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent: says nothing and touches nothing when all are there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config git
  libgtest-dev libbenchmark-dev
  libcairo2-dev libpango1.0-dev libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libxi-dev
  fonts-wqy-microhei
  python3
  desktop-file-utils appstream
  clang libclang-rt-14-dev x11-apps
  xvfb xauth xdotool imagemagick x11-utils dbus-x11 openbox weston
  openssl iproute2
  mingw-w64 wine wine64 nsis zip trayer
  pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
