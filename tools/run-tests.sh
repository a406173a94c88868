#!/bin/sh
# Installs what a fresh Debian 12 machine lacks, builds everything with warnings as errors and
# runs the whole suite twice: once plain, once under AddressSanitizer and UndefinedBehaviorSanitizer.
# Then builds the web page and runs its tests in headless Chromium, and builds the fuzz targets
# with clang and runs each for 30 seconds over its seeds.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
bilex_test_packages=yes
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
# The web page, built by emscripten, in headless Chromium beside the plain build's runner.
BILEX_WEB_BUILD="$top/build-ci-web" "$top/tools/run-web-tests.sh" "$top/build-ci-plain"
fuzz_build="$top/build-ci-fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBILEX_WERROR=ON -DBILEX_FUZZ=ON -DBILEX_TESTS=OFF -DBILEX_BENCH=OFF -DBILEX_SDL=OFF
cmake --build "$fuzz_build" -j "$jobs"
"$top/tests/fuzz/run-fuzz.sh" "$fuzz_build" 30
echo "All tests passed (plain and sanitized), and the fuzz targets found nothing."
