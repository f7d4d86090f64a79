#!/bin/sh
# Installs the Debian packages a task needs, if any are missing.
#   scripts/install-deps.sh build    compiler, CMake, SDL2, libpng, GoogleTest
#   scripts/install-deps.sh test     the above, plus Xvfb and friends for the window tests
set -eu

build_packages="g++ cmake ninja-build pkg-config libsdl2-dev libpng-dev libgtest-dev"
test_packages="$build_packages xvfb xauth xdotool x11-utils imagemagick"

case "${1:-build}" in
  build) wanted=$build_packages ;;
  test) wanted=$test_packages ;;
  *) echo "usage: $0 build|test" >&2; exit 2 ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "This is not a Debian-like system. Install these packages (or your system's" >&2
  echo "equivalents) and run again: $wanted" >&2
  exit 1
fi

missing=""
for package in $wanted; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $package" ;;
  esac
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  echo "Missing packages:$missing" >&2
  echo "Install them as root (apt-get install$missing) and run again." >&2
  exit 1
fi

echo "Installing:$missing"
$as_root apt-get update -qq
DEBIAN_FRONTEND=noninteractive $as_root apt-get install -y -qq --no-install-recommends $missing
