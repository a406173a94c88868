#!/bin/sh
# The page's benchmarks beside the native ones, in one run: builds the page and a Release tree
# with the benchmarks (build-web-bench-native), then runs bench/web/run.js.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
native="${1:-$top/build-web-bench-native}"
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBILEX_TESTS=OFF >/dev/null
fi
cmake --build "$native" --target bench_lookup bench_lock bench_delete bilex-tool bilex_data
# The window's benchmark needs an X display's libraries; without them its figures are "n/a".
cmake --build "$native" --target bench_window 2>/dev/null || true
BILEX_NATIVE_BUILD="$native" "$top/tools/run-web.sh" --build-only
node "$top/bench/web/run.js" "${BILEX_WEB_BUILD:-$top/build-web}/site" "$native"
