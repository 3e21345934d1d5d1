#!/usr/bin/env bash
# Proves the Debian package on a fresh Debian 12: builds a minimal system in a folder (debootstrap),
# installs the package there with its dependencies, starts the program in browser mode and loads its
# page, then removes the package and checks that none of its files are left.
#   scripts/package-check.sh PACKAGE.deb [FOLDER]     (as root; needs the Debian mirror, a few minutes)
set -euo pipefail
deb=$(realpath "$1")
root=${2:-/tmp/qasirola-fresh-debian}
command -v debootstrap >/dev/null || apt-get install -y debootstrap >/dev/null

if [ ! -x "$root/usr/bin/apt-get" ]; then
  debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >/dev/null
fi
mount -t proc proc "$root/proc"
trap 'umount "$root/proc" 2>/dev/null || true; kill "${server:-0}" 2>/dev/null || true' EXIT

cp "$deb" "$root/tmp/package.deb"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive "$@"; }
quietly() { "$@" >"$root/tmp/apt.log" 2>&1 || { cat "$root/tmp/apt.log"; exit 1; }; }
quietly in_root apt-get update
quietly in_root apt-get install -y /tmp/package.deb

installed=$(in_root dpkg -L qasirola-pos | sort)
for file in /usr/bin/qasirola-pos /usr/share/applications/qasirola-pos.desktop \
            /usr/share/icons/hicolor/scalable/apps/qasirola-pos.svg; do
  grep -qx "$file" <<<"$installed" || { echo "missing from the package: $file"; exit 1; }
done
[ "$(in_root sh -c 'command -v qasirola-pos')" = /usr/bin/qasirola-pos ] || { echo "qasirola-pos is not on the PATH"; exit 1; }

# Browser mode writes its address as the one line on standard output.
rm -rf "$root/tmp/shop"
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/root XDG_DATA_HOME=/tmp/shop XDG_STATE_HOME=/tmp/shop \
  qasirola-pos --serve --port 0 >"$root/tmp/out" 2>"$root/tmp/err" &
server=$!
for _ in $(seq 50); do grep -q 'browser mode: ' "$root/tmp/out" && break; sleep 0.2; done
address=$(sed -n 's/^browser mode: \(http:[^#]*\).*/\1/p' "$root/tmp/out")
[ -n "$address" ] || { echo "the program did not start:"; cat "$root/tmp/err"; exit 1; }
curl -fsS "$address" | grep -q '<html' || { echo "no page at $address"; exit 1; }
kill "$server"; wait "$server" 2>/dev/null || true

quietly in_root apt-get purge -y qasirola-pos
for file in $installed; do
  if [ -f "$root$file" ]; then echo "left behind: $file"; exit 1; fi
done
echo "package ok: installed with its dependencies, started, served its page, removed cleanly"
