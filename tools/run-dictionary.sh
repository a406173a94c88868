#!/bin/sh
# Installs what a fresh Debian 12 machine lacks, builds bilex and starts it in a window.
# The dictionary files (ENGLISH1.DIC, ENGLISH1.IDX) live in the directory it is started from.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/install-packages.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBILEX_TESTS=OFF -DBILEX_BENCH=OFF
cmake --build "$top/build" --target bilex bilex_data
exec "$top/build/bilex" "$@"
