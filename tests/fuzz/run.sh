#!/usr/bin/env bash
# Builds the fuzz targets with clang (ASan and UBSan on) in their own build
# folder and runs each for a bounded time from the committed seeds.
#
#   tests/fuzz/run.sh [seconds per target]      default 60
#
# ZIMBREL_FUZZ_BUILD picks the build folder (default build-fuzz at the top of
# the checkout). New inputs the fuzzers find stay in that folder; crashes go
# to its fuzz-artifacts/ and are replayed with: build-fuzz/bin/TARGET FILE
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
seconds="${1:-60}"
build="${ZIMBREL_FUZZ_BUILD:-$root/build-fuzz}"
targets=(fuzz_bridge fuzz_page_message fuzz_url_origin fuzz_paths)

if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing: install the Debian packages clang and libclang-rt-14-dev" >&2
  exit 1
fi

CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZIMBREL_FUZZ=ON -DZIMBREL_SANITIZE=ON -DZIMBREL_BUILD_GTK=OFF >/dev/null
cmake --build "$build" -j 2 --target "${targets[@]}"

export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1"
mkdir -p "$build/fuzz-artifacts"
failed=()
for target in "${targets[@]}"; do
  name="${target#fuzz_}"
  work="$build/fuzz-corpus/$name"
  mkdir -p "$work"
  options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="$build/fuzz-artifacts/$name-")
  [ -f "$here/$name.dict" ] && options+=(-dict="$here/$name.dict")
  echo "== $target for ${seconds}s"
  # The first folder takes what the run finds; the committed seeds stay as they are.
  if ! "$build/bin/$target" "${options[@]}" "$work" "$here/corpus/$name" 2>"$build/fuzz-$name.log"; then
    tail -n 60 "$build/fuzz-$name.log" >&2
    failed+=("$target")
  else
    grep -E "^(stat::number_of_executed_units|stat::new_units_added|Done)" "$build/fuzz-$name.log" || true
  fi
done

if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz targets that failed: ${failed[*]} (inputs in $build/fuzz-artifacts)" >&2
  exit 1
fi
echo "all fuzz targets ran ${seconds}s clean"
