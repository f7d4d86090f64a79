#!/bin/sh
# Installs the Debian package on a fresh Debian and plays it there, as a player would:
#   scripts/check-deb.sh build/deb/brombel_VERSION_amd64.deb      (make check-deb)
# First lintian's verdict on the package (any tag at all, pedantic ones included, fails
# the check) and its Homepage field. Then a minimal
# Debian (debootstrap --variant=minbase; BROMBEL_DEB_SUITE, default bookworm) in a
# scratch folder, where apt installs the package and what it depends on; from an empty
# folder of a player's (a login shell, whose PATH has /usr/games), `brombel --version`
# must name the package's version, and `brombel --headless --frames 10 --dump x.bin`
# must draw the logo that it finds beside itself in /usr/share/brombel. Needs root
# (debootstrap, chroot, mount) and a Debian mirror (BROMBEL_DEB_MIRROR); about a
# minute, most of it debootstrap.
set -eu

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
  echo "usage: $0 PACKAGE.deb" >&2
  exit 2
fi
cd "$(dirname "$0")/.."
check=check-deb
. scripts/fresh-debian.sh
scripts/install-deps.sh check-deb

deb=$(realpath "$1")
version=$(dpkg-deb --field "$deb" Version)

say "lintian --pedantic $deb"
# Every tag counts, down to the pedantic and experimental ones: a package of our own
# has no reason to draw any.
lintian --pedantic --display-info --display-experimental \
  --fail-on error,warning,info,pedantic,experimental "$deb" || fail "lintian's tags above"
homepage=$(dpkg-deb --field "$deb" Homepage)
case $homepage in
  https://?*) ;;
  *) fail "the package's Homepage is '$homepage', not an https:// address" ;;
esac

make_fresh_debian

say "apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
quietly in_debian apt-get update
quietly in_debian env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
  "/tmp/$(basename "$deb")"
for file in /usr/games/brombel /usr/share/applications/brombel.desktop /usr/share/man/man6/brombel.6.gz \
  /usr/share/metainfo/io.github.brombel.Brombel.metainfo.xml \
  /usr/share/icons/hicolor/256x256/apps/brombel.png /usr/share/brombel/rawfiler/brombel.raw \
  /usr/share/doc/brombel/copyright /usr/share/doc/brombel/changelog.gz; do
  [ -f "$root$file" ] || fail "the package installs no $file"
done

say "brombel from an empty folder"
quietly in_debian useradd --create-home player
as_player() { in_debian runuser --login player --command "$1"; }
as_player 'mkdir play' || fail "no folder for the player"
[ "$(as_player 'command -v brombel')" = /usr/games/brombel ] || fail "brombel is not on the PATH"
answer=$(as_player 'cd play && brombel --version')
[ "$answer" = "brombel $version" ] || fail "brombel --version says '$answer', not 'brombel $version'"
as_player 'cd play && brombel --headless --frames 10 --dump x.bin' ||
  fail "brombel --headless --frames 10 --dump x.bin: exit status $?"

# The logo's rows at the top left of the picture: its transparent pixels (255) show the
# banner's leading blanks, black (0).
export LC_ALL=C
row_of() { dd if="$1" bs=1 skip="$2" count=32 2>/dev/null; }
for row in 0 1 2 3 4 5 6 7 8 9 10; do
  drawn=$(row_of "$root/home/player/play/x.bin" $((row * 320)) | od -An -v -tu1)
  logo=$(row_of "$root/usr/share/brombel/rawfiler/brombel.raw" $((2 + row * 32)) |
    tr '\377' '\000' | od -An -v -tu1)
  [ "$drawn" = "$logo" ] || fail "row $row of the picture is not the logo's: $drawn"
done
say "passed: brombel $version installs on $suite and draws its logo from any folder"
