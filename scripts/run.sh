#!/usr/bin/env bash
# Installs what building and running need (scripts/setup.sh), builds, starts
# the demo portal and runs the launcher. Without a display it runs on a
# virtual one (Xvfb), saves a screenshot after a few seconds and says where.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

base=$(sed -n 's/^ZIMBREL_PORTAL_BASE:STRING=//p' build/CMakeCache.txt)
port=${base##*:}
started_portal=""
if [[ "$base" == http://127.0.0.1:* && "$port" =~ ^[0-9]+$ ]] && ! scripts/demo-portal.sh status "$port" >/dev/null 2>&1; then
  scripts/demo-portal.sh start "$port" >/dev/null
  started_portal=$port
  echo "Demo portal: $base"
fi
app="" xvfb=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  [ -n "$started_portal" ] && scripts/demo-portal.sh stop "$started_portal" >/dev/null 2>&1
  return 0
}
trap cleanup EXIT

if [ ! -x build/bin/zimbrel ]; then
  # No desktop build here: show the main window as the headless host draws it.
  build/bin/zimbrel-snapshot build/zimbrel-snapshot.png
  echo "Screenshot of the main window (headless host): build/zimbrel-snapshot.png"
  exit 0
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  build/bin/zimbrel
  exit 0
fi

# No display: a virtual one, a screenshot, then stop.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
DISPLAY=":$display" build/bin/zimbrel &
app=$!
sleep "${ZIMBREL_SCREENSHOT_DELAY:-8}"
shot="$PWD/build/zimbrel-screenshot.png"
DISPLAY=":$display" import -window root "$shot"
echo "No display here: ran the launcher on a virtual display; screenshot: $shot"
