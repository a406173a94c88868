#!/bin/sh
# Builds the web page and runs its tests in headless Chromium beside the replay runner.
#   tools/run-web-tests.sh [NATIVE_BUILD]   the native build with bilex-headless and bilex-tool
#                                           (default: build-web-native, made when missing)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
native="${1:-$top/build-web-native}"
BILEX_NATIVE_BUILD="$native" "$top/tools/run-web.sh" --build-only
cmake --build "$native" --target bilex-headless bilex-tool
cd "$top/web"
BILEX_SITE="${BILEX_WEB_BUILD:-$top/build-web}/site" BILEX_NATIVE="$native" node --test tests/
