#!/usr/bin/env bash
# Proves that the README's commands work on a fresh Debian 12: makes a
# minimal bookworm with debootstrap in a folder, adds git and a clean clone of
# this checkout's HEAD (nothing else by hand), and runs them there, timing
# each: scripts/web.sh first (it must install what it needs and build the
# page), scripts/run.sh (it must build, then say that there is no display and
# stop without a crash) and scripts/test.sh (it must pass). Needs root
# (debootstrap, chroot, mount) and Debian's mirror; takes a quarter of an hour
# on six cores.
#   scripts/fresh-check.sh [FOLDER]   (default: a new folder in /var/tmp)
# The folder is removed when all three pass and kept otherwise (with each
# command's log in its root/ folder).
# `taskset -c 0-5 scripts/fresh-check.sh` holds the builds to six cores
# (they take as many jobs as nproc counts).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "$(id -u)" -ne 0 ]; then exec sudo --preserve-env=NODE_EXTRA_CA_CERTS "$0" "$@"; fi
target="${1:-$(mktemp -d /var/tmp/egadesk-fresh.XXXXXX)}"
mkdir -p "$target"
# The system's root is open to every user, as a real one is: mktemp makes its
# folder for root alone, and the tests that run the programs as another user
# could then reach nothing in it.
chmod 755 "$target"
target="$(cd "$target" && pwd)"
[ -z "$(ls -A "$target")" ] || { echo "fresh-check.sh: $target is not empty" >&2; exit 2; }
commit="$(git -C "$root" rev-parse HEAD)"
[ -z "$(git -C "$root" status --porcelain --untracked-files=no)" ] ||
  echo "fresh-check.sh: the checkout has changes that are not committed; only HEAD ($commit) is checked"

step_start=0
step() { echo "== fresh-check: $*"; step_start=$SECONDS; }
took() { echo "== fresh-check: $1 took $((SECONDS - step_start)) s"; }

# Debian's mirror as this machine's apt names it, so that the fresh system
# fetches from where this one may.
mirror="$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null |
  grep -v '^ *#' | grep -o -E 'https?://[^ ]*debian[^ ]*' | grep -v -e security -e ports | head -n 1 || true)"
mirror="${mirror:-http://deb.debian.org/debian}"

if ! command -v debootstrap >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

# Whatever way this script ends, the fresh system's mounts go before anything
# else; the folder itself is removed only on success, and only once nothing
# is mounted under it any more (rm stays on its own file system regardless).
mounts=()
passed=0
cleanup() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" || true
  done
  if [ "$passed" -eq 1 ] && ! grep -q " $target/" /proc/mounts; then
    rm -rf --one-file-system "$target"
  else
    echo "fresh-check: the fresh system stays in $target"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM
mount_in() { mount "$@"; mounts+=("${!#}"); }

step "debootstrap --variant=minbase bookworm from $mirror into $target"
debootstrap --variant=minbase bookworm "$target" "$mirror" >"$target.debootstrap.log" 2>&1 ||
  { tail -n 20 "$target.debootstrap.log"; exit 1; }
rm -f "$target.debootstrap.log"
took debootstrap

# What the machine's own trust and reach consist of: its certificate
# authorities (a proxy's own included, or npm cannot reach its registry),
# npm's global settings (which name the bundle), the Debian sources it uses
# (debootstrap writes only "bookworm main"; sources of other vendors are
# left out, everything must come from Debian), the name server, and an apt
# proxy if one is set.
mkdir -p "$target/usr/local/share/ca-certificates"
cp -a /usr/local/share/ca-certificates/. "$target/usr/local/share/ca-certificates/" 2>/dev/null || true
mkdir -p "$target/etc/ssl/certs"
cp -rL /etc/ssl/certs/. "$target/etc/ssl/certs/"
[ -f /etc/npmrc ] && cp /etc/npmrc "$target/etc/npmrc"
cp -L /etc/resolv.conf "$target/etc/resolv.conf"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  if grep -q -E '^[^#]*https?://' "$f" && ! grep -E '^[^#]*https?://' "$f" | grep -q -v debian; then
    mkdir -p "$target$(dirname "$f")"
    cp "$f" "$target$f"
    [ "$f" = /etc/apt/sources.list ] || rm -f "$target/etc/apt/sources.list"
  fi
done
{ grep -l -i 'Acquire::[a-z]*::Proxy' /etc/apt/apt.conf.d/* 2>/dev/null || true; } |
  xargs -r cp -t "$target/etc/apt/apt.conf.d/"
# Packages installed into a chroot must not start services on this machine.
printf '#!/bin/sh\nexit 101\n' >"$target/usr/sbin/policy-rc.d"
chmod +x "$target/usr/sbin/policy-rc.d"

mount_in -t proc proc "$target/proc"
mount_in --bind /dev "$target/dev"
mount_in -t tmpfs -o mode=1777 shm "$target/dev/shm"

# The fresh system's environment: nothing of this session's but the extra
# certificate bundle Node.js is told of here.
in_fresh() {
  chroot "$target" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    ${NODE_EXTRA_CA_CERTS:+NODE_EXTRA_CA_CERTS="$NODE_EXTRA_CA_CERTS"} "$@"
}

step "apt-get install git"
in_fresh sh -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends git >/dev/null'
git clone --quiet --no-hardlinks "$root" "$target/root/egadesk"
git -C "$target/root/egadesk" checkout --quiet --detach "$commit"
took "git and the clone of $commit"

# web.sh goes first, as the one command a fresh system has run: it must
# install all it needs itself. What it installs (CMake, make, emscripten,
# acorn, Python) is in test.sh's list too, and nothing run.sh builds uses
# the last three, so going first hides nothing the others lack.
step "scripts/web.sh (first: it must install what it needs, build, and say how to serve)"
set +e
in_fresh bash -c 'cd /root/egadesk && scripts/web.sh' 2>&1 | tee "$target/root/web.log"
web_status="${PIPESTATUS[0]}"
set -e
took "scripts/web.sh (exit $web_status)"
web_seconds=$((SECONDS - step_start))
web_ok=0
if [ "$web_status" -eq 0 ] && grep -q 'scripts/web.sh serve' "$target/root/web.log"; then web_ok=1; fi

step "scripts/run.sh (no display: it must build, then say so)"
set +e
in_fresh bash -c 'cd /root/egadesk && scripts/run.sh' 2>&1 | tee "$target/root/run.log"
run_status="${PIPESTATUS[0]}"
set -e
took "scripts/run.sh (exit $run_status)"
run_seconds=$((SECONDS - step_start))
run_ok=0
if [ "$run_status" -ge 1 ] && [ "$run_status" -lt 128 ] && grep -q -i 'display' "$target/root/run.log"; then run_ok=1; fi

step "scripts/test.sh"
set +e
in_fresh bash -c 'cd /root/egadesk && scripts/test.sh' 2>&1 | tee "$target/root/test.log"
test_status="${PIPESTATUS[0]}"
set -e
took "scripts/test.sh (exit $test_status)"
test_seconds=$((SECONDS - step_start))

echo "== fresh-check: summary for $commit"
echo "scripts/web.sh: ${web_seconds} s, exit $web_status, $([ $web_ok -eq 1 ] && echo "built and said how to serve" ||
  echo "FAILED: expected exit 0 and how to serve the page")"
echo "scripts/run.sh: ${run_seconds} s, exit $run_status, $([ $run_ok -eq 1 ] && echo "said there is no display" ||
  echo "FAILED: expected an exit from 1 to 127 and a word about the display")"
echo "scripts/test.sh: ${test_seconds} s, exit $test_status"
if [ "$web_ok" -eq 1 ] && [ "$run_ok" -eq 1 ] && [ "$test_status" -eq 0 ]; then passed=1; fi
[ "$passed" -eq 1 ]
