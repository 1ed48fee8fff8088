#!/usr/bin/env bash
# Cross-builds Velquist and every test for Windows, runs the tests under Wine,
# then compares the compiled files of the Linux and the Windows build
# (scripts/compare-builds.sh). Wine runs in a prefix of its own inside the
# build directory; when this machine lets it mount one, a small file system
# is given to Wine as drive Y: for the full-drive test.
# Usage: scripts/test-windows.sh [windows-build-dir] [linux-build-dir]
#        (defaults build-windows-test and build; a Linux build that is not
#        there yet is made)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-windows-test}
linux_build=${2:-$root/build}
jobs=${VELQUIST_BUILD_JOBS:-$(nproc)}

"$root/scripts/build-windows.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELQUIST_TESTS=ON

export WINEPREFIX=$build/wine-prefix
export WINEDEBUG=-all
export VELQUIST_WINE=/usr/lib/wine/wine64
full_drive=$build/full-drive
cleanup() {
  mountpoint -q "$full_drive" 2>/dev/null && umount "$full_drive"
  rm -f "$WINEPREFIX/dosdevices/y:"
  /usr/lib/wine/wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
# The prefix is made once (it takes Wine half a minute); later runs reuse it.
# Wine makes it only in a directory that is there already.
mkdir -p "$WINEPREFIX"
"$VELQUIST_WINE" cmd /c exit >/dev/null 2>&1 </dev/null || true

mkdir -p "$full_drive"
if mountpoint -q "$full_drive" || mount -t tmpfs -o size=1m velquist-full "$full_drive" 2>/dev/null; then
  ln -sfn "$full_drive" "$WINEPREFIX/dosdevices/y:"
  export VELQUIST_FULL_DRIVE='Y:\'
else
  echo "No small file system could be mounted: the full-drive test is skipped."
fi

ctest --test-dir "$build" -j"$jobs" --output-on-failure

if [[ ! -x $linux_build/velquist ]]; then
  "$root/scripts/install-deps.sh"
  cmake -S "$root" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$linux_build" -j"$jobs" --target velquist
fi
"$root/scripts/compare-builds.sh" "$linux_build" "$build"
