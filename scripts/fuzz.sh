#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in their own build directory and runs each one
# for a while on the seeds of fuzz/corpus.
#
#   scripts/fuzz.sh                 every target for 20 seconds, one after another (CI)
#   scripts/fuzz.sh --long          every target for an hour (the readers a quarter of it), six at a time
#   scripts/fuzz.sh --time 600 --jobs 3 help random
#
# Options: --time SECONDS per target; --runs N stops a target after N inputs
# (whichever comes first); --jobs N targets run at the same time; --build DIR
# (default build-fuzz). Targets: the compilers (language keyboard random help
# charset escape), velquist-dump's readers of the compiled files
# (dump_language dump_keyboard dump_random dump_help dump_charset
# dump_escape) and velquist-lsp's message reader with the handling of what
# it reads (lsp). The readers' inputs are small files that they read in
# microseconds, so each reader target runs a quarter of the time given (at
# least 5 seconds).
# VELQUIST_BUILD_JOBS limits the parallel compile jobs (default: every core).
# The corpus a target grows is kept in DIR/corpus/<kind> and reused by the
# next run; an input that finds a fault is saved as DIR/findings/<kind>-crash-*
# and the script ends with a non-zero status. Each target's log is
# DIR/logs/<kind>.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
seconds=20
runs=0
jobs=1
kinds=()
while (($#)); do
  case $1 in
    --long) seconds=3600; jobs=6 ;;
    --time) seconds=$2; shift ;;
    --runs) runs=$2; shift ;;
    --jobs) jobs=$2; shift ;;
    --build) build=$2; shift ;;
    language|keyboard|random|help|charset|escape|lsp) kinds+=("$1") ;;
    dump_language|dump_keyboard|dump_random|dump_help|dump_charset|dump_escape) kinds+=("$1") ;;
    *) echo "fuzz.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
((${#kinds[@]})) || kinds=(language keyboard random help charset escape
  dump_language dump_keyboard dump_random dump_help dump_charset dump_escape lsp)

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DVELQUIST_FUZZ=ON -DVELQUIST_TESTS=OFF >/dev/null
cmake --build "$build" -j"${VELQUIST_BUILD_JOBS:-$(nproc)}" --target fuzzers

# Every input is compiled in a private home, made under a directory of this
# run (on a memory file system when there is one, to keep the many small
# writes fast) that goes when the run ends, with the home of any target that
# died.
scratch_root=${TMPDIR:-/tmp}
[[ -z ${TMPDIR:-} && -w /dev/shm ]] && scratch_root=/dev/shm
TMPDIR=$(mktemp -d "$scratch_root/velquist-fuzz-run.XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/findings" "$build/logs"

run_target() {
  local kind=$1
  local corpus=$build/corpus/$kind
  mkdir -p "$corpus"
  local budget=$seconds
  if [[ $kind == dump_* ]]; then
    budget=$((seconds / 4))
    ((budget >= 5)) || budget=5
  fi
  local limits=(-max_total_time="$budget")
  ((runs > 0)) && limits+=(-runs="$runs")
  [[ -f $root/fuzz/dict/$kind.dict ]] && limits+=(-dict="$root/fuzz/dict/$kind.dict")
  local status=0
  # The seeds are read but never written; new inputs go into the build's corpus.
  "$build/fuzz/fuzz_$kind" "${limits[@]}" -print_final_stats=1 -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$build/findings/$kind-" \
    "$corpus" "$root/fuzz/corpus/$kind" >"$build/logs/$kind.log" 2>&1 || status=$?
  echo "$status" >"$build/logs/$kind.status"
}

summary() {
  local kind=$1 status=$2 log=$build/logs/$kind.log
  local executed time
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
  time=$(grep -o 'Done [0-9]* runs in [0-9]* second' "$log" | tail -n1 | grep -o 'in [0-9]*' | tr -dc 0-9)
  if ((status == 0)); then
    printf '%-13s ok      %12s inputs in %s s\n' "$kind" "${executed:-?}" "${time:-?}"
  else
    printf '%-13s FAILED  (status %d) after %s inputs; see %s\n' "$kind" "$status" "${executed:-?}" "$log"
    grep -m3 -E 'velquist fuzz:|ERROR:|runtime error' "$log" | sed 's/^/          /' || true
  fi
}

failed=0
pending=("${kinds[@]}")
running=()
note=""
((runs > 0)) && note=" (at most $runs inputs)"
echo "Fuzzing ${kinds[*]} for $seconds s each (the readers a quarter of it)$note, $jobs at a time"
while ((${#pending[@]} || ${#running[@]})); do
  while ((${#pending[@]})) && ((${#running[@]} < jobs)); do
    kind=${pending[0]}
    pending=("${pending[@]:1}")
    rm -f "$build/logs/$kind.status"
    run_target "$kind" &
    running+=("$kind")
  done
  wait -n || true
  still=()
  for kind in "${running[@]}"; do
    if [[ -f $build/logs/$kind.status ]]; then
      status=$(<"$build/logs/$kind.status")
      summary "$kind" "$status"
      ((status == 0)) || failed=1
    else
      still+=("$kind")
    fi
  done
  running=("${still[@]}")
done
exit "$failed"
