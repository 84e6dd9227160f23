#!/usr/bin/env bash
# Tries the README's two commands as a new user would: in a fresh minimal Debian bookworm
# holding only what a new machine of ours has (g++, CMake, Ninja, GoogleTest, Google Benchmark,
# clang-format, git, python3), a clone of this checkout's HEAD runs ./run-example.sh and then
# ./run-tests.sh, each by itself, and the last lines each printed are shown. Uncommitted
# changes are not tried. Everything is left in DIR (default: a new directory under /var/tmp)
# with each command's whole output in a .log file beside the system.
#   sudo nice -n 19 tools/fresh-machine/check.sh [DIR]
# Needs root, debootstrap (scripts/install-deps.sh installs it) and the Debian mirror
# (DEBIAN_MIRROR, default http://deb.debian.org/debian). Slow: half an hour or more.
set -euo pipefail
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: debootstrap, mount and chroot need root" >&2
  exit 2
fi
source="$(git -C "$(dirname "$0")" rev-parse --show-toplevel)"
commit="$(git -C "$source" rev-parse HEAD)"
if [ -n "$(git -C "$source" status --porcelain --untracked-files=no)" ]; then
  echo "note: $source has uncommitted changes; only commit $commit is tried"
fi
mirror="${DEBIAN_MIRROR:-http://deb.debian.org/debian}"
dir="${1:-$(mktemp -d /var/tmp/korventapsilum-fresh.XXXXXX)}"
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
root="$dir/root"
if [ -e "$root" ]; then
  echo "$0: $root exists already; give an empty or new directory" >&2
  exit 2
fi

mounted=()
unmount() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" || umount -l "${mounted[i]}" || true
  done
  echo "left in $dir (the system in root/, the outputs in *.log; nothing is mounted there now)"
}
trap unmount EXIT

step() { echo "== $(date -u +%H:%M:%S) $*"; }

step "debootstrap --variant=minbase bookworm $root ($dir/debootstrap.log)"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$dir/debootstrap.log" 2>&1
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount --bind /dev "$root/dev"
mounted+=("$root/dev")
mount --bind /dev/pts "$root/dev/pts"
mounted+=("$root/dev/pts")
mount -t proc proc "$root/proc"
mounted+=("$root/proc")

# Runs a command line in the fresh system as root, with a clean environment.
inside() {
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin /bin/bash -c "$1"
}

step "the base packages of a new machine ($dir/base.log)"
base="g++ cmake ninja-build libgtest-dev libbenchmark-dev clang-format git python3"
inside "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $base" \
  >"$dir/base.log" 2>&1

step "a clone of $source at $commit in /root/korventapsilum"
git clone -q "$source" "$root/root/korventapsilum"
git -C "$root/root/korventapsilum" checkout -q --detach "$commit"

failed=0
for command in ./run-example.sh ./run-tests.sh; do
  log="$dir/${command#./}.log"
  log="${log%.sh.log}.log"
  step "$command ($log)"
  status=0
  inside "cd /root/korventapsilum && $command </dev/null" >"$log" 2>&1 || status=$?
  echo "$command ended with status $status; its last lines:"
  tail -n 8 "$log" | sed 's/^/    /'
  ((status == 0)) || failed=1
done
exit "$failed"
