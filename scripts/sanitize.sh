#!/usr/bin/env bash
# Builds Velquist and every test with AddressSanitizer, UndefinedBehaviorSanitizer
# and LeakSanitizer in a build directory of their own, and runs all tests.
# Usage: scripts/sanitize.sh [build-dir]   (default build-sanitize)
#
# A sanitizer report fails the test that caused it: in-process through the
# test program's own exit, and in the runs of the built velquist program
# through an exit code (99, 98 for a leak) that no test expects.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-sanitize}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELQUIST_SANITIZE=ON >/dev/null
cmake --build "$build" -j"${VELQUIST_BUILD_JOBS:-$(nproc)}"
export ASAN_OPTIONS=detect_leaks=1:exitcode=99:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
export LSAN_OPTIONS=exitcode=98
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" -j"${VELQUIST_BUILD_JOBS:-$(nproc)}" --output-on-failure
