#!/usr/bin/env bash
# Builds both programs, velquist and velquist-dump, and runs velquist on a
# copy of examples/ (the source tree is never written): the compiled files
# appear in build/example-home. Ends by saying where the programs are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target velquist velquist-dump
home="$build/example-home"
rm -rf "$home"
cp -r "$root/examples" "$home"
MARLIX="$home" "$build/velquist"
echo
ls -l "$home"
echo
echo "The programs: $build/velquist"
echo "              $build/velquist-dump"
echo "Try: $build/velquist-dump --check $home"
