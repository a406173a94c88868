#!/bin/sh
# Installs what a fresh Debian 12 machine lacks, builds everything with warnings as errors and
# runs the whole suite twice: once plain, once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/install-packages.sh"
jobs=$(nproc)
for variant in plain sanitize; do
  build="$top/build-ci-$variant"
  sanitize=OFF
  [ "$variant" = sanitize ] && sanitize=ON
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBILEX_WERROR=ON \
    -DBILEX_SANITIZE=$sanitize
  cmake --build "$build" -j "$jobs"
  (cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)
done
echo "All tests passed (plain and sanitized)."
