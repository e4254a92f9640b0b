#!/usr/bin/env bash
# Makes the Debian package of the build (cpack) in a scratch folder and holds
# it to what a distribution asks: lintian without errors or warnings,
# dependencies computed from the program's libraries, the program hardened and
# stripped, its debug symbols in the -dbgsym package under its build id.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
deb=$(ls "$out"/zimbrel_*.deb)
ddeb=$(ls "$out"/zimbrel-dbgsym_*.ddeb)

root=()
[ "$(id -u)" -eq 0 ] && root=(--allow-root)
lintian "${root[@]}" --fail-on error,warning --display-info "$deb"
echo "lintian: no errors or warnings"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in 'libc6 (>= ' 'libstdc++6 (>= ' 'libgtk-3-0 (>= ' 'libwebkit2gtk-4.1-0 (>= ' 'fonts-wqy-microhei'; do
  [[ "$depends" == *"$needed"* ]] || { echo "Depends lacks: $needed"; exit 1; }
done

dpkg-deb -x "$deb" "$out/root"
program=$out/root/usr/bin/zimbrel
# Whole outputs first: grep -q on a pipe would end readelf early.
dynamic=$(readelf -dW "$program")
headers=$(readelf -lW "$program")
symbols=$(readelf --dyn-syms -W "$program")
sections=$(readelf -SW "$program")
check() { grep -q -- "$2" <<<"$1" || { echo "$3"; exit 1; }; }
check "$dynamic" 'Flags:.*NOW' "program not linked with -z now"
check "$dynamic" 'Flags:.*PIE' "program is not position-independent"
check "$headers" 'GNU_RELRO' "program has no read-only relocations"
check "$symbols" '__stack_chk_fail' "program has no stack protector"
check "$symbols" '_chk@' "program uses no checked buffer functions"
if grep -q '\.debug_info' <<<"$sections"; then echo "program not stripped"; exit 1; fi

build_id=$(readelf -n "$program" | sed -n 's/.*Build ID: //p')
debug_file=usr/lib/debug/.build-id/${build_id:0:2}/${build_id:2}.debug
check "$(dpkg-deb -c "$ddeb")" "\./$debug_file\$" "zimbrel-dbgsym lacks $debug_file"
echo "program hardened and stripped; debug symbols in zimbrel-dbgsym: $debug_file"
