#!/bin/sh
# Redraws every picture that shows the font, after a change to the glyphs: the golden images of
# the tests (tests/golden/*.png), the README's screenshot of the main menu and the type sheets of
# docs/. Needs a build in build/ (or the build folder as the first argument).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
cmake --build "$build" -j6

# The golden images: a missing one is written by its test when BILEX_UPDATE_GOLDEN=1.
rm -f "$top"/tests/golden/*.png
(cd "$build" && BILEX_UPDATE_GOLDEN=1 ctest -j6 --output-on-failure)

# The main menu as the program first shows it, on the replay runner's default clock.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$build/LOGO.PIC" "$scratch/"
echo "Space shot:$scratch/menu.png Esc Enter" | "$build/bilex-headless" --dir "$scratch" --keys -
cp "$scratch/menu.png" "$top/docs/main_menu.png"

"$build/bilex-specimen" --all --scale 2 --out "$top/docs/glyphs.png"
"$build/bilex-specimen" --width 480 --scale 2 --out "$top/docs/sample_text.png" \
  <"$top/docs/sample_text.txt"
