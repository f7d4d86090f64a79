# A fresh Debian to check the project in, as a newcomer's machine would be: a minimal
# Debian (debootstrap --variant=minbase; BROMBEL_DEB_SUITE, default bookworm, from
# BROMBEL_DEB_MIRROR) in a scratch folder, removed again when the script ends. Sourced
# by the checks that need one (check-deb.sh, check-fresh-clone.sh) after they set
# `check` to their name. Needs root (debootstrap, chroot, mount).
#   make_fresh_debian          makes it, in $root; what it says goes to $log
#   mount_devices              the devices, /sys and a /dev/shm, for programs that draw
#   in_debian COMMAND...       runs a command there, with an empty environment
#   quietly COMMAND...         runs a command with its output in $log, shown if it fails
#   say, fail                  a line of progress; a failure, which ends the script

suite=${BROMBEL_DEB_SUITE:-bookworm}
mirror=${BROMBEL_DEB_MIRROR:-http://deb.debian.org/debian}
started=$(date +%s)
say() { echo "$check [$(($(date +%s) - started)) s]: $*"; }
fail() { echo "$check: FAILED: $*" >&2; exit 1; }
quietly() { "$@" >"$log" 2>&1 || { tail -20 "$log" >&2; fail "$*"; }; }
in_debian() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

if [ "$(id -u)" -ne 0 ]; then
  echo "$check: debootstrap and chroot need root" >&2
  exit 1
fi

# Whatever was mounted there, the last first, and then the folder; never across into a
# mount that is still there.
remove_fresh_debian() {
  for mount in $(awk -v root="$root" 'index($2, root "/") == 1 { print $2 }' /proc/mounts |
    sort -r); do
    umount "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true
  done
  rm -rf --one-file-system "$root"
  rm -f "$log"
}

make_fresh_debian() {
  root=$(mktemp -d /tmp/brombel-fresh-root.XXXXXX)
  chmod 755 "$root"  # it is /, which an ordinary user and apt's own must get through
  log="$root.log"
  trap remove_fresh_debian EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  say "debootstrap --variant=minbase $suite into $root"
  quietly debootstrap --variant=minbase "$suite" "$root" "$mirror"
  mount -t proc proc "$root/proc"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# An X server and a compositor want more of a machine than apt does: its devices (a
# pseudo-terminal, /dev/null as a character device), /sys, and shared memory.
mount_devices() {
  mount --rbind /dev "$root/dev"
  mount --make-rslave "$root/dev"
  mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
  mount --rbind /sys "$root/sys"
  mount --make-rslave "$root/sys"
}
