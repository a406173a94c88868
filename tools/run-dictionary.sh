#!/bin/sh
# Installs what a fresh Debian 12 machine lacks, builds bilex and its command-line programs into
# build/, and starts bilex in a window.
# The dictionary files (ENGLISH1.DIC, ENGLISH1.IDX) live in the directory it is started from;
# a directory without them gets the starter dictionary first.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tools/install-packages.sh"
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBILEX_TESTS=OFF -DBILEX_BENCH=OFF
# The programs that the README shows, besides the window itself.
cmake --build "$top/build" --target bilex bilex-tool bilex-headless bilex-printout bilex_data

# The default pair, or either of its files, in any case of its name: then it is left alone.
existing=$(find . -maxdepth 1 \( -iname ENGLISH1.DIC -o -iname ENGLISH1.IDX \) -print | head -n 1)
starter="$top/data/starter-dictionary.tsv"
if [ -z "$existing" ]; then
  if [ ! -f "$starter" ]; then
    echo "run-dictionary: no starter dictionary ($starter); bilex starts with an empty one"
  elif "$top/build/bilex-tool" import ENGLISH1 "$starter"; then
    entries=$(($(wc -c < ENGLISH1.DIC) / 93))
    echo "run-dictionary: no dictionary here yet: made ENGLISH1 from the starter dictionary ($entries entries)"
  else
    echo "run-dictionary: the starter dictionary could not be imported; bilex starts with an empty one"
  fi
fi
exec "$top/build/bilex" "$@"
