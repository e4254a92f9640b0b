#!/usr/bin/env bash
# Builds the Debian package of the desktop program in build-deb/:
# zimbrel_VERSION_ARCH.deb and its debug symbols, zimbrel-dbgsym_VERSION_ARCH.ddeb.
# Usage: scripts/package-debian.sh [extra CMake arguments, e.g.
#        -DZIMBREL_PORTAL_BASE=https://portal.example]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh package
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIMBREL_BUILD_TESTS=OFF "$@" >/dev/null
cmake --build build-deb -j "$(nproc)"
(cd build-deb && cpack -G DEB >/dev/null)
ls build-deb/zimbrel_*.deb build-deb/zimbrel-dbgsym_*.ddeb
