#!/bin/sh
# Builds the web page and serves it on this machine: the data files (LOGO.PIC, HELP.VGA and the
# starter ENGLISH1 pair) by a native build, the program by Debian's emscripten, the page's own
# npm packages from web/package-lock.json.
#   tools/run-web.sh [--port N]     build, then serve build-web/site on 127.0.0.1
#   tools/run-web.sh --build-only   build, and say which folder holds the page
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build_only=no
port=8026
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=yes ;;
    --port) port=$2; shift ;;
    *) echo "usage: tools/run-web.sh [--build-only] [--port N]" >&2; exit 2 ;;
  esac
  shift
done
. "$top/tools/install-packages.sh"
. "$top/tools/install-web-packages.sh"

native="${BILEX_NATIVE_BUILD:-$top/build-web-native}"
web="${BILEX_WEB_BUILD:-$top/build-web}"
# A native tree that is there already (the test suite's) is used as it is.
if [ ! -f "$native/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBILEX_SDL=OFF \
    -DBILEX_TESTS=OFF -DBILEX_BENCH=OFF >/dev/null
fi
cmake --build "$native" --target bilex-tool bilex_data
data="$web/data"
mkdir -p "$data"
cp "$native/LOGO.PIC" "$native/HELP.VGA" "$data/"
rm -f "$data/ENGLISH1.DIC" "$data/ENGLISH1.IDX"
(cd "$data" && "$native/bilex-tool" import ENGLISH1 "$top/data/starter-dictionary.tsv" >/dev/null)

(cd "$top/web" && npm ci --no-audit --no-fund --silent)
# Debian's emscripten needs its node modules found, and its frozen library cache is used as is.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$top" -B "$web" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBILEX_WEB=ON -DBILEX_WERROR=ON \
  -DBILEX_WEB_DATA="$data" >/dev/null
cmake --build "$web"
echo "run-web: the page is in $web/site"
[ "$build_only" = yes ] && exit 0
echo "run-web: serving bilex on http://127.0.0.1:$port/ (Ctrl-C stops)"
cd "$web/site"
exec python3 -m http.server "$port" --bind 127.0.0.1
