#!/usr/bin/env bash
# Builds the launcher in Release mode and runs its benchmarks, each figure
# beside a reference run of the same script; prints one table and writes it
# as JSON to <build>/bench.json.
#
#   bench/run.sh [layer] [clear] [desktop] [games] [churn]   (no argument: all five)
#
# ZIMBREL_BENCH_BUILD: build folder (default build-bench in the checkout).
# ZIMBREL_BENCH_PORT:  loopback port of the benchmark's own demo portal and
#                      of the portal base that build is made for (default 8780).
# ZIMBREL_BENCH_RUNS:  runs of each memory/CPU case (default 3); start-up
#                      takes 7 runs, the cache walk 5.
# ZIMBREL_BENCH_MINIBROWSER: the reference browser (default: WebKitGTK's own).
# ZIMBREL_BENCH_GAME_RUNS: interleaved runs of each game page (default 2).
# ZIMBREL_BENCH_CPUS:  cores for the programs under test and their X server,
#                      as taskset takes them (e.g. 2,3); the drivers stay off
#                      them. Unset: no pinning.
# ZIMBREL_BENCH_CHURN: tabs opened and closed in the churn part (default 400).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/.." && pwd)
build=${ZIMBREL_BENCH_BUILD:-$repo/build-bench}
port=${ZIMBREL_BENCH_PORT:-8780}
runs=${ZIMBREL_BENCH_RUNS:-3}

parts=("$@")
[ ${#parts[@]} -eq 0 ] && parts=(layer clear desktop games churn)
for part in "${parts[@]}"; do
  case $part in layer | clear | desktop | games | churn) ;;
    *) echo "usage: $0 [layer] [clear] [desktop] [games] [churn]" >&2; exit 2 ;;
  esac
done
wants() { [[ " ${parts[*]} " == *" $1 "* ]]; }

# The project's packages, then the tools only the benchmarks use: xwd, and
# Chromium as the games' reference.
"$repo/scripts/setup.sh" test
install_for_bench() {
  echo "Installing: $1"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "$1" >/dev/null
}
command -v xwd >/dev/null || install_for_bench x11-apps
if wants games && ! command -v chromium >/dev/null; then install_for_bench chromium; fi

# The build's portal base is the benchmark's own portal, so other programs
# using the usual demo port at the same time cannot disturb the request log.
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DZIMBREL_PORTAL_BASE="http://127.0.0.1:$port" -DZIMBREL_PORTAL_ORIGINS="http://127.0.0.1:$port" >/dev/null
targets=(zimbrel_layer_bench zimbrel-clear-folder)
{ wants desktop || wants games || wants churn; } && targets+=(zimbrel)
cmake --build "$build" -j2 --target "${targets[@]}"

work=$(mktemp -d -t zimbrel-bench.XXXXXX)
cleanup() {
  # Mounts left behind by an interrupted cache-walk run go first.
  for point in "$work/clear/tmpfs" "$work/clear/ext4"; do
    if mountpoint -q "$point" 2>/dev/null; then umount "$point" || true; fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
rm -f "$build"/bench-{layer,clear,desktop,games,churn}.json
if [ -n "${ZIMBREL_BENCH_CPUS:-}" ]; then
  # The drivers, their portal and xdotool on the other cores.
  others=$(python3 -c "import os, sys; mine = set()
for part in sys.argv[1].split(','):
    a, _, b = part.partition('-'); mine.update(range(int(a), int(b or a) + 1))
print(','.join(str(c) for c in sorted(os.sched_getaffinity(0) - mine)))" "$ZIMBREL_BENCH_CPUS")
  [ -n "$others" ] && taskset -pc "$others" $$ >/dev/null
  echo "programs under test on cores $ZIMBREL_BENCH_CPUS, the benchmark's drivers on ${others:-the same}"
fi
# WebKitGTK's reference browser ships beside its library.
minibrowser=${ZIMBREL_BENCH_MINIBROWSER:-$(pkg-config --variable=libdir webkit2gtk-4.1)/webkit2gtk-4.1/MiniBrowser}
# A session bus of their own for the programs under test: without one, the
# engines' bus start-up (autolaunch, accessibility, portals) sometimes stalls
# for seconds, depending on what else runs on the machine. The bus services'
# messages go to a log, so the table stays readable.
bus=()
command -v dbus-run-session >/dev/null && bus=(dbus-run-session --)

if wants layer; then
  echo "== layer micro-benchmarks"
  "$build/bin/zimbrel_layer_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$build/bench-layer.json" --benchmark_out_format=json
fi
if wants clear; then
  echo "== ClearFolder against find"
  python3 "$here/clear_folder_bench.py" --walker "$build/bin/zimbrel-clear-folder" --work "$work/clear" \
    --runs 5 --out "$build/bench-clear.json"
fi
if wants desktop; then
  echo "== desktop program against MiniBrowser"
  if [ ! -x "$minibrowser" ]; then
    echo "no MiniBrowser at $minibrowser: the desktop part is skipped" >&2
  else
    if ! "${bus[@]}" python3 "$here/desktop_bench.py" --zimbrel "$build/bin/zimbrel" --minibrowser "$minibrowser" \
      --port "$port" --work "$work/desktop" --runs "$runs" --out "$build/bench-desktop.json" \
      2>"$build/bench-desktop.log"; then
      tail -n 30 "$build/bench-desktop.log" >&2
      exit 1
    fi
  fi
fi

if wants games; then
  echo "== game pages: frame rate against MiniBrowser and Chromium"
  if [ ! -x "$minibrowser" ]; then
    echo "no MiniBrowser at $minibrowser: the games part is skipped" >&2
  elif ! "${bus[@]}" python3 "$here/games_bench.py" --zimbrel "$build/bin/zimbrel" --minibrowser "$minibrowser" \
    --chromium "$(command -v chromium)" --port "$port" --work "$work/games" --runs "${ZIMBREL_BENCH_GAME_RUNS:-2}" \
    --shots "$build" --out "$build/bench-games.json" 2>"$build/bench-games.log"; then
    tail -n 30 "$build/bench-games.log" >&2
    exit 1
  fi
fi

if wants churn; then
  echo "== tab churn: the launcher's memory over tabs opened and closed"
  if ! "${bus[@]}" python3 "$here/churn_bench.py" --zimbrel "$build/bin/zimbrel" --port "$port" --work "$work/churn" \
    --cycles "${ZIMBREL_BENCH_CHURN:-400}" --out "$build/bench-churn.json" 2>"$build/bench-churn.log"; then
    tail -n 30 "$build/bench-churn.log" >&2
    exit 1
  fi
fi

echo
python3 "$here/report.py" --layer "$build/bench-layer.json" --clear "$build/bench-clear.json" \
  --desktop "$build/bench-desktop.json" --games "$build/bench-games.json" --churn "$build/bench-churn.json" \
  --json "$build/bench.json"
