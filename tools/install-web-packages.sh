# Sourced by the scripts that build the web page: Debian's emscripten and Chromium. Node and npm
# come from Debian only where no node is installed (a node of another origin conflicts with them).
packages="emscripten chromium chromium-headless-shell python3"
command -v node >/dev/null 2>&1 || packages="$packages nodejs npm"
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
