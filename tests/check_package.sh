#!/bin/sh
# Builds the Debian package from the build folder with cpack and checks it as a user's machine
# would: its name, its files in their Debian places, dependencies found for the programs, no error
# from lintian, and a metainfo file that appstreamcli accepts. Where a tool is missing, that check
# is skipped and said; without cpack or dpkg-deb the whole test is skipped.
# usage: check_package.sh BUILD_DIR SANITIZED
set -eu
build=$1
sanitized=$2
skip() { echo "check_package: skipped, $*"; exit 77; }
fail() { echo "check_package: $*" >&2; exit 1; }
[ "$sanitized" = OFF ] || skip "a sanitized build is not packaged"
command -v cpack >/dev/null || skip "cpack is missing"
command -v dpkg-deb >/dev/null || skip "dpkg-deb is missing"
[ -w "$build" ] || skip "the build folder $build may not be written by this user"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1) ||
  fail "cpack failed: $(tail -5 "$scratch/cpack.log")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$scratch/bilex_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$scratch")"

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./||' >"$scratch/files"
for file in usr/bin/bilex-tool usr/bin/bilex-headless usr/share/bilex/LOGO.PIC \
            usr/share/bilex/HELP.VGA usr/share/bilex/starter-dictionary.tsv \
            usr/share/man/man1/bilex-tool.1.gz usr/share/doc/bilex/copyright \
            usr/share/doc/bilex/changelog.gz; do
  grep -qx "$file" "$scratch/files" || fail "$file is not in the package"
done
if [ -f "$build/bilex" ]; then
  for file in usr/bin/bilex usr/share/applications/bilex.desktop \
              usr/share/icons/hicolor/128x128/apps/bilex.png \
              usr/share/metainfo/io.github.bilex.bilex.metainfo.xml; do
    grep -qx "$file" "$scratch/files" || fail "$file is not in the package"
  done
fi
! grep -q '^usr/share/man/.*\.1$' "$scratch/files" || fail "a manual page is not compressed"
dpkg-deb -f "$deb" Depends | grep -q 'libc6 (>=' || fail "no dependencies found for the programs"

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$scratch/lintian" 2>&1 || fail "lintian: $(cat "$scratch/lintian")"
else
  echo "check_package: lintian is missing; the package is not checked by it"
fi
if command -v appstreamcli >/dev/null && [ -f "$build/bilex" ]; then
  dpkg-deb -x "$deb" "$scratch/root"
  appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/io.github.bilex.bilex.metainfo.xml" \
    >"$scratch/appstream" 2>&1 || fail "appstreamcli: $(cat "$scratch/appstream")"
else
  echo "check_package: appstreamcli is missing (or no window program); metainfo not validated"
fi
echo "check_package: $(basename "$deb") is in order"
