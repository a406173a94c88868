#!/bin/sh
# Runs the shell commands that README.md shows for bilex-tool and the replay runner, as written,
# in a fresh folder with a fresh home and the starter dictionary made as tools/run-dictionary.sh
# makes it, so that a command the README names but the programs do not do is caught here.
# usage: check_readme.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "check_readme: $*" >&2
  exit 1
}
for program in bilex-tool bilex-headless; do
  if [ ! -x "$build/$program" ]; then
    echo "check_readme: skipped, $program is not built"
    exit 77
  fi
done

mkdir "$scratch/home" "$scratch/work"
ln -s "$build" "$scratch/work/build"
cd "$scratch/work"
"$build/bilex-tool" import ENGLISH1 "$source/data/starter-dictionary.tsv" ||
  fail "the starter dictionary is not imported"

# The indented lines of the two sections, one command a line.
awk '/^## /{on = ($0 == "## The dictionary from a shell" || $0 == "## The replay runner")}
     on && /^    [^ ]/{sub(/^    /, ""); print}' "$source/README.md" >"$scratch/commands"
[ -s "$scratch/commands" ] || fail "no commands found in README.md"
while IFS= read -r command; do
  HOME=$scratch/home sh -c "$command" >"$scratch/out" 2>&1 </dev/null ||
    fail "\"$command\" fails: $(cat "$scratch/out")"
done <"$scratch/commands"
echo "check_readme: $(wc -l <"$scratch/commands") commands ran"
