#!/bin/sh
# The README's test command as a newcomer meets it: a fresh clone of this repository's
# last commit, in a fresh minimal Debian (scripts/fresh-debian.sh, the same as
# check-deb's), runs `./dev test` exactly as the README writes it, as root there, with
# nothing installed beforehand but what debootstrap brings. A missing install step, or a
# test that passes only on the machine it was written on, fails here.
#   scripts/check-fresh-clone.sh      (make check-fresh-clone)
# Needs root and a Debian mirror; takes as long as the suite and its packages.
set -eu
cd "$(dirname "$0")/.."
check=check-fresh-clone
. scripts/fresh-debian.sh
scripts/install-deps.sh check-deb

# The README's command, read from the README itself, so that the two cannot part.
command=$(sed -n 's/^\(\.\/dev test\) .*#.*/\1/p' README.md | head -n 1)
[ "$command" = "./dev test" ] || fail "the README's install section names no ./dev test"

make_fresh_debian
mount_devices
say "git clone of $(git rev-parse --short HEAD) into /root/brombel"
git clone --quiet --no-hardlinks "file://$PWD" "$root/root/brombel"

say "$command (its output in build/fresh-clone.log)"
mkdir -p build
if in_debian sh -c "cd /root/brombel && $command" >build/fresh-clone.log 2>&1; then
  say "passed: $(grep -E 'tests passed' build/fresh-clone.log | tail -n 1)"
else
  status=$?
  tail -n 60 build/fresh-clone.log >&2
  fail "$command: exit status $status on a fresh $suite (the whole output in build/fresh-clone.log)"
fi
