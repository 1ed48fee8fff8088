#!/usr/bin/env bash
# Builds Velquist and runs it on a copy of examples/ (the source tree is never
# written): the compiled files appear in build/example-home.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target velquist
home="$build/example-home"
rm -rf "$home"
cp -r "$root/examples" "$home"
MARLIX="$home" "$build/velquist"
echo
ls -l "$home"
