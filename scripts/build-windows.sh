#!/usr/bin/env bash
# Cross-builds the Windows programs (velquist.exe, and velquist-dump.exe where
# the tree has it) with Debian's mingw-w64 toolchain, statically linked, and
# checks that they need no DLL beyond those of Windows itself.
# Usage: scripts/build-windows.sh [build-dir] [cmake options...]
#        (default build-windows, a Release build without the tests)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-windows}
shift || true
"$root/scripts/install-deps.sh" --windows
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVELQUIST_TESTS=OFF "$@" >/dev/null
cmake --build "$build" -j"${VELQUIST_BUILD_JOBS:-$(nproc)}"

# The DLLs every Windows has; anything else (libstdc++, libgcc, winpthread)
# would have to be shipped beside the program.
system_dlls='^(kernel32|msvcrt|user32|advapi32|shell32|ole32|oleaut32|gdi32|ws2_32|bcrypt|ntdll)\.dll$'
status=0
for program in "$build"/velquist.exe "$build"/velquist-dump.exe; do
  [[ -f $program ]] || continue
  while read -r dll; do
    if ! grep -qiE "$system_dlls" <<<"$dll"; then
      echo "$program needs $dll" >&2
      status=1
    fi
  done < <(x86_64-w64-mingw32-objdump -p "$program" | sed -n 's/^\s*DLL Name: //p')
  echo "$program"
done
exit $status
