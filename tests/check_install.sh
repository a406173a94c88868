#!/bin/sh
# Installs the build into a scratch prefix and checks what a user gets: every file in its place,
# a desktop entry that validates, manual pages that render without a warning, and installed
# commands that find their data when started from an empty folder.
# usage: check_install.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
fail() { echo "check_install: $*" >&2; exit 1; }
if [ ! -w "$build" ]; then
  # cmake --install writes its manifest into the build folder, whatever the prefix.
  echo "check_install: skipped, the build folder $build may not be written by this user"
  exit 77
fi

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/bilex-headless bin/bilex-tool share/bilex/LOGO.PIC \
            share/man/man1/bilex-headless.1 share/man/man1/bilex-tool.1; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
if [ -f "$build/bilex" ]; then
  for file in bin/bilex share/man/man1/bilex.1 share/applications/bilex.desktop \
              share/icons/hicolor/128x128/apps/bilex.png; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
  done
fi
if [ -f "$source/data/starter-dictionary.tsv" ]; then
  [ -f "$prefix/share/bilex/starter-dictionary.tsv" ] || fail "the starter dictionary is not installed"
fi
if [ -f "$build/bilex-printout" ]; then
  [ -f "$prefix/bin/bilex-printout" ] || fail "bin/bilex-printout is not installed"
  [ -f "$prefix/share/man/man1/bilex-printout.1" ] || fail "its manual page is not installed"
fi

if [ -f "$prefix/share/applications/bilex.desktop" ]; then
  if command -v desktop-file-validate >/dev/null; then
    report=$(desktop-file-validate "$prefix/share/applications/bilex.desktop" 2>&1) ||
      fail "desktop entry: $report"
    [ -z "$report" ] || fail "desktop entry: $report"
  else
    echo "check_install: desktop-file-validate is missing; desktop entry not validated"
  fi
fi
if command -v man >/dev/null; then
  for page in "$prefix"/share/man/man1/*.1; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
  done
else
  echo "check_install: man is missing; manual pages not rendered"
fi

# The installed runner in an empty folder: it shows the start picture from the installed data
# and waits for a key (124: the script ran out), instead of ending for a missing LOGO.PIC.
mkdir "$scratch/empty"
cd "$scratch/empty"
status=0
echo 'wait:500' | "$prefix/bin/bilex-headless" --keys - 2>"$scratch/err" || status=$?
[ "$status" -eq 124 ] || fail "installed bilex-headless ended with $status: $(cat "$scratch/err")"

# The installed bilex-tool makes and reads a dictionary there.
printf 'act\tdo\nfact\n' | "$prefix/bin/bilex-tool" import ENGLISH2 -
[ "$("$prefix/bin/bilex-tool" lookup ENGLISH2 ACT | cut -f1,2 | tr '\t\n' ':,')" = "1:act,2:fact," ] ||
  fail "installed bilex-tool lookup"
# The installed starter dictionary imports without a refused line.
if [ -f "$prefix/share/bilex/starter-dictionary.tsv" ]; then
  "$prefix/bin/bilex-tool" import STARTER "$prefix/share/bilex/starter-dictionary.tsv" ||
    fail "the installed starter dictionary does not import"
fi
echo "check_install: all in place"
