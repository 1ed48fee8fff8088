#!/usr/bin/env bash
# Builds Velquist optimised and runs every benchmark: the built velquist
# program timed against external references (dd, cp, wc, cat, a plain copy
# of each source with fsync and rename) measured in the same run.
#
# Usage: scripts/bench.sh [--quick] [--rounds N] [--scratch DIR] [CASE...]
#   --quick      small sizes (a minute or two) instead of the full ones
#   --rounds N   rounds per case (default 3); the medians are reported
#   --scratch D  where the sources are generated (default build-bench/scratch;
#                the full run needs about 3 GB there); emptied at the end
#   --velquist P time the velquist program P instead of the one built here
#   --baseline P time the velquist program P as well (an earlier build), in
#                the same rounds against the same references: before/after
#   CASE         help random language many among typical durability memory
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
scratch=$build/scratch
velquist=$build/velquist
args=()
while (($#)); do
  case $1 in
    --scratch) scratch=$2; shift 2 ;;
    --velquist) velquist=$(realpath "$2"); shift 2 ;;
    --baseline) args+=(--baseline "$(realpath "$2")"); shift 2 ;;
    --rounds) args+=(--rounds "$2"); shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELQUIST_BENCH=ON -DVELQUIST_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target velquist_bench velquist_copy_floor velquist_batch_floor velquist_nosync velquist_count_allocations velquist

mkdir -p "$scratch"
trap 'rm -rf "$scratch"' EXIT
echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) CPUs," \
  "$(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo) RAM, Linux $(uname -r)"
echo "scratch: $scratch on $(df -hT "$scratch" | awk 'NR == 2 {print $2 " (" $1 "), " $5 " free"}')," \
  "mounted $(findmnt -no OPTIONS -T "$scratch" 2>/dev/null || echo '?')"
echo "tools: $(cp --version | head -1), $(dd --version | head -1), $(wc --version | head -1), $(cat --version | head -1)"
echo
"$build/bench/velquist_bench" --velquist "$velquist" --floor "$build/bench/velquist_copy_floor" \
  --batch-floor "$build/bench/velquist_batch_floor" \
  --nosync "$build/bench/libvelquist_nosync.so" \
  --count-allocations "$build/bench/libvelquist_count_allocations.so" \
  --examples "$root/examples" --scratch "$scratch" "${args[@]}"
