# Sourced by the set-up scripts: installs the Debian 12 packages that are missing.
# Building and running the dictionary needs only the first list. The test suite's peers and
# tools come second, installed only when the sourcing script sets bilex_test_packages=yes:
# someone who only wants the dictionary gets no dictd service started, no Xvfb, no lintian.
packages="cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libcairo2-dev zlib1g-dev man-db"
test_packages="libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev xvfb desktop-file-utils clang libclang-rt-14-dev sdcv stardict-tools dictd dict dictfmt dictzip dpkg-dev lintian appstream dict-freedict-eng-fra"
[ "${bilex_test_packages:-no}" = yes ] && packages="$packages $test_packages"
missing=""
for package in $packages; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing="$missing $package"
done
if [ -n "$missing" ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq $missing
fi
