#!/usr/bin/env bash
# The README's two commands on a fresh machine: a throw-away Debian bookworm (minbase, plus
# only git, make, cmake, g++ and ca-certificates) in a chroot, the repository's committed
# HEAD cloned into its /root (mode 0700), and there, as root, `make play` with two computer
# players (it must show the banner, with no test library installed) and then `make test`
# (it must install what it needs through apt-get and pass). Takes a few minutes.
# Usage: tests/fresh_machine.sh   (as root: it runs debootstrap, mount and chroot)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
mirror=http://deb.debian.org/debian
[ "$(id -u)" -eq 0 ] || { echo "fresh_machine.sh: needs root" >&2; exit 1; }
"$repo/scripts/deps" fresh

root=$(mktemp -d "${TMPDIR:-/var/tmp}/tarn-fresh-XXXXXX")
chmod 755 "$root"  # the chroot's /: its unprivileged test runs must get through it

# Unmounts what was mounted for the chroot; removes the tree only when nothing is left.
cleanup() {
  local point
  for point in dev/pts dev proc; do
    if mountpoint -q "$root/$point"; then umount "$root/$point" || umount -l "$root/$point"; fi
  done
  if grep -q " $root/" /proc/mounts; then
    echo "fresh_machine.sh: $root still has mounts; left in place" >&2
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Runs a shell command in the chroot's clone as root, with a plain login environment.
in_chroot() {
  local env=(HOME=/root LANG=C.UTF-8 PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
  [ -n "${CI+set}" ] && env+=("CI=$CI")
  env -i "${env[@]}" chroot "$root" /bin/bash -c "cd /root/tarn && $1"
}

fail() { echo "fresh_machine.sh: FAIL: $*" >&2; exit 1; }

start=$SECONDS
echo "== debootstrap bookworm into $root"
debootstrap --variant=minbase --include=git,make,cmake,g++,ca-certificates \
  bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
  { tail -n 30 "$root.debootstrap.log"; rm -f "$root.debootstrap.log"; fail "debootstrap"; }
rm -f "$root.debootstrap.log"
echo "   $((SECONDS - start)) s"
mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"

sha=$(git -C "$repo" rev-parse HEAD)
chmod 700 "$root/root"
git clone -q --no-hardlinks "$repo" "$root/root/tarn"
[ "$(git -C "$root/root/tarn" rev-parse HEAD)" = "$sha" ] || fail "the clone is not at $sha"
echo "== cloned $sha into /root/tarn (/root mode $(stat -c %a "$root/root"))"

step=$SECONDS
echo "== make play ARGS='-c5 t000 random'"
[ ! -e "$root/usr/include/gtest" ] || fail "GoogleTest is already installed"
played=$(in_chroot "make play ARGS='-c5 t000 random' </dev/null 2>&1") ||
  { echo "$played"; fail "make play"; }
echo "$played"
grep -q '^TARN 0\.7 ' <<<"$played" || fail "make play shows no banner"
! grep -q 'Entering directory' <<<"$played" || fail "make play prints make's directories"
echo "   $(wc -l <<<"$played") lines, $((SECONDS - step)) s"

step=$SECONDS
echo "== make test"
in_chroot "make test" || fail "make test"
[ -e "$root/usr/include/gtest" ] || fail "make test did not install GoogleTest"
echo "   $((SECONDS - step)) s"
echo "fresh machine: passed in $((SECONDS - start)) s"
