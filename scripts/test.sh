#!/usr/bin/env bash
# Installs the test toolchain (scripts/setup.sh test), builds, and runs the
# whole test suite: unit and behaviour tests, the end-to-end tests of the
# desktop program under Xvfb, the Windows program (cross-built into
# build-windows/) under Wine, and the unit tests again under AddressSanitizer
# and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh test

jobs=$(nproc)
scripts/build-windows.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIMBREL_BUILD_TESTS=ON \
  -DZIMBREL_WINDOWS_EXE="$PWD/build-windows/bin/zimbrel.exe" >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZIMBREL_SANITIZE=ON -DZIMBREL_BUILD_GTK=OFF -DZIMBREL_BUILD_TESTS=ON >/dev/null
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan -L unit --output-on-failure -j "$jobs"
