#!/bin/sh
# Installs the Debian packages a task needs, if any are missing.
#   scripts/install-deps.sh make     make itself, for ./dev on a bare system
#   scripts/install-deps.sh build    compiler, CMake, SDL2, libpng, zlib, GoogleTest and giflib
#                                    (which only the GIF test reads its files back with)
#   scripts/install-deps.sh test     the above, plus Xvfb, openbox, xdotool, ImageMagick and
#                                    Python 3 for the tests that run the program in a window,
#                                    and the validators of the desktop files, icons and GIFs
#   scripts/install-deps.sh web      emscripten, Node.js and terser for the web page (make web)
#   scripts/install-deps.sh web-test the above, the native build, Chromium, Firefox ESR, npm,
#                                    Xvfb, xdotool, pngcheck, gifsicle and tidy for the page's browser
#                                    tests (make web-test)
#   scripts/install-deps.sh fuzz     clang with libFuzzer, and what the build needs (make fuzz)
#   scripts/install-deps.sh bench    the build, Google Benchmark, valgrind, Python 3 and Xvfb
#                                    (make bench)
#   scripts/install-deps.sh format   clang-format (make format, make format-check)
#   scripts/install-deps.sh deb      the build, dpkg-dev and file, for the Debian package (make deb)
#   scripts/install-deps.sh check-deb  debootstrap and lintian (make check-deb)
# It says in a line what it installs; what apt-get says goes to build/install-deps.log.
set -eu

make_packages="make"
build_packages="make g++ cmake ninja-build pkg-config libsdl2-dev libx11-dev libxrender-dev libpng-dev libgif-dev zlib1g-dev libgtest-dev"
test_packages="$build_packages xvfb xauth xdotool x11-utils x11-apps imagemagick openbox libx11-dev python3"
test_packages="$test_packages desktop-file-utils appstream pngcheck gifsicle groff-base sway grim wtype libwayland-dev xkb-data"
web_packages="cmake ninja-build python3 nodejs node-terser emscripten"
web_test_packages="$web_packages $build_packages chromium firefox-esr xvfb xdotool pngcheck gifsicle tidy"
# Node.js from elsewhere than Debian brings its own npm, and refuses Debian's beside it.
command -v npm >/dev/null 2>&1 || web_test_packages="$web_test_packages npm"
fuzz_packages="clang libclang-rt-14-dev cmake ninja-build libpng-dev"
bench_packages="$build_packages libbenchmark-dev valgrind python3 xvfb xdotool strace libxtst-dev libxdamage-dev"
format_packages="git clang-format"
deb_packages="$build_packages dpkg-dev file"
check_deb_packages="debootstrap lintian"

case "${1:-build}" in
  make) wanted=$make_packages ;;
  build) wanted=$build_packages ;;
  test) wanted=$test_packages ;;
  web) wanted=$web_packages ;;
  web-test) wanted=$web_test_packages ;;
  fuzz) wanted=$fuzz_packages ;;
  bench) wanted=$bench_packages ;;
  format) wanted=$format_packages ;;
  deb) wanted=$deb_packages ;;
  check-deb) wanted=$check_deb_packages ;;
  *) echo "usage: $0 make|build|test|web|web-test|fuzz|bench|format|deb|check-deb" >&2; exit 2 ;;
esac

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "This is not a Debian-like system. Install these packages (or your system's" >&2
  echo "equivalents) and run again: $wanted" >&2
  exit 1
fi

# Each package once, though several lists name it.
missing=""
for package in $wanted; do
  case " $missing " in *" $package "*) continue ;; esac
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing="$missing $package" ;;
  esac
done
[ -z "$missing" ] && exit 0

# env when root, so that both put the setting before apt-get alike: sudo resets the
# environment, and would drop a DEBIAN_FRONTEND set before it.
if [ "$(id -u)" -eq 0 ]; then
  as_root="env"
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  echo "Missing packages:$missing" >&2
  echo "Install them as root (apt-get install$missing) and run again." >&2
  exit 1
fi

# apt's and dpkg's thousand lines go to a log; the terminal gets a line a step, and
# the log's end when a step fails.
log_dir="$(cd "$(dirname "$0")/.." && pwd)/build"
mkdir -p "$log_dir"
log="$log_dir/install-deps.log"
echo "# scripts/install-deps.sh ${1:-build}, $(date)" >> "$log"
step() {
  what=$1
  shift
  printf '%s ... ' "$what"
  echo "\$ $*" >> "$log"
  if "$@" >> "$log" 2>&1 < /dev/null; then
    echo done
  else
    echo failed
    echo "The end of $log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
}
# DPkg::Lock::Timeout: waits for an apt already running (an update in the background)
# rather than failing at once.
apt="apt-get -o DPkg::Lock::Timeout=600"
# sudo's password first, on a line of its own.
[ "$as_root" = env ] || sudo -v
step "Updating the package lists" $as_root DEBIAN_FRONTEND=noninteractive $apt update
step "Installing$missing" $as_root DEBIAN_FRONTEND=noninteractive $apt install -y \
  --no-install-recommends $missing
