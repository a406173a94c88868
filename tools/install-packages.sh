# Sourced by the two set-up scripts: installs the Debian 12 packages that are missing.
packages="cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libgtest-dev libgmock-dev libbenchmark-dev libcairo2-dev libxtst-dev xvfb desktop-file-utils man-db clang libclang-rt-14-dev zlib1g-dev sdcv stardict-tools dictd dict dictfmt dictzip dpkg-dev lintian appstream dict-freedict-eng-fra"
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
