#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that the desktop finds
# the program: binary, desktop entry, icons and AppStream data, all valid.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

id=com.tolvo.Zimbrel
for f in bin/zimbrel share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/16x16/apps/$id.png share/icons/hicolor/256x256/apps/$id.png; do
  [ -e "$prefix/$f" ] || { echo "missing: $f"; exit 1; }
done
[ -x "$prefix/bin/zimbrel" ] || { echo "not executable: bin/zimbrel"; exit 1; }
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null
grep -q "^Icon=$id$" "$prefix/share/applications/$id.desktop"
echo "install layout ok"
