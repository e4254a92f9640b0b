#!/usr/bin/env bash
# Packages a cross-built zimbrel.exe for Windows: a portable zip and an NSIS
# installer, next to the exe unless an output folder is given.
#
#   scripts/package-windows.sh BUILD/bin/zimbrel.exe [OUT_FOLDER]
#
# Writes zimbrel-VERSION-windows-x64.zip and zimbrel-VERSION-setup.exe, the
# version being the project's (CMakeLists.txt).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
exe=${1:?"usage: $0 zimbrel.exe [out-folder]"}
[ -f "$exe" ] || { echo "$0: no such file: $exe" >&2; exit 1; }
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
out=${2:-$(dirname "$exe")}
mkdir -p "$out"
out=$(cd "$out" && pwd)

version=$(sed -n 's/^project(zimbrel VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "$0: no project version in CMakeLists.txt" >&2; exit 1; }

# The portable zip: the program alone in a folder of its own; it needs no
# other file and writes nothing next to itself.
zipfile="$out/zimbrel-$version-windows-x64.zip"
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/Zimbrel"
cp "$exe" "$stage/Zimbrel/zimbrel.exe"
rm -f "$zipfile"
(cd "$stage" && zip -q -X -r "$zipfile" Zimbrel)

setup="$out/zimbrel-$version-setup.exe"
makensis -V2 -INPUTCHARSET UTF8 -DZIMBREL_EXE="$exe" -DZIMBREL_VERSION="$version" -DZIMBREL_OUT="$setup" \
  "$root/hosts/win32/Zimbrel.nsi"

echo "$zipfile"
echo "$setup"
