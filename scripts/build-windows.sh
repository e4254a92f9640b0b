#!/usr/bin/env bash
# Cross-builds the Windows program with mingw-w64 into build-windows/ and
# packages it there: build-windows/bin/zimbrel.exe, one self-contained
# executable, stripped (its debug information in zimbrel.exe.debug beside it,
# not shipped); zimbrel-VERSION-windows-x64.zip, the portable program; and
# zimbrel-VERSION-setup.exe, its installer (scripts/package-windows.sh).
# Usage: scripts/build-windows.sh [extra CMake arguments, e.g.
#        -DZIMBREL_PORTAL_BASE=https://portal.example]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh windows

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "${launcher[@]}" "$@" >/dev/null
cmake --build build-windows -j "$(nproc)"
echo "build-windows/bin/zimbrel.exe"
scripts/package-windows.sh build-windows/bin/zimbrel.exe | sed "s|^$PWD/||"
