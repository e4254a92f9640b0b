#!/usr/bin/env bash
# Installs the Debian packages a task needs, and only those:
#
#   scripts/setup.sh          building and running the desktop program
#   scripts/setup.sh package  that, and making its Debian package
#   scripts/setup.sh windows  that, and cross-building and packaging the Windows program
#   scripts/setup.sh test     all of the above and the test toolchain
#
# Idempotent: says nothing and touches nothing when all are there.
set -euo pipefail

task=${1:-run}

# Building the program, its pictures and its demo portal; Xvfb and ImageMagick
# for scripts/run.sh's screenshot where there is no display.
run_packages=(
  cmake ninja-build g++ pkg-config
  libcairo2-dev libpango1.0-dev libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libxi-dev
  fonts-wqy-microhei
  python3
  xvfb xauth imagemagick
)
# CPack's Debian generator: dpkg-shlibdeps and file.
package_packages=(dpkg-dev file)
windows_packages=(mingw-w64 nsis zip)
test_packages=(
  git
  libgtest-dev libbenchmark-dev
  desktop-file-utils appstream lintian
  clang libclang-rt-14-dev x11-apps
  xdotool x11-utils dbus-x11 openbox weston
  openssl iproute2
  wine wine64 trayer
  pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio
)

case $task in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  windows) packages=("${run_packages[@]}" "${windows_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${windows_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|package|windows|test]" >&2; exit 2 ;;
esac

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
