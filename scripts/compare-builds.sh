#!/usr/bin/env bash
# Runs the Linux velquist and the Windows velquist.exe (under Wine) on copies
# of the same homes and compares, byte for byte, every file they leave there
# and what they print. The homes: the examples, the fuzz seeds (the tests'
# source fixtures), and sources of random bytes, NUL bytes, long lines and
# many lines made afresh for each run (kept under the Windows build directory
# for a look when a home differs).
# Usage: scripts/compare-builds.sh LINUX-BUILD-DIR WINDOWS-BUILD-DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux=$(cd "$1" && pwd)/velquist
windows=$(cd "$2" && pwd)/velquist.exe
work=$(cd "$2" && pwd)/compare-builds
wine=${VELQUIST_WINE:-$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)}
export WINEDEBUG=${WINEDEBUG:--all}
[[ -x $linux && -f $windows ]] || { echo "missing $linux or $windows" >&2; exit 2; }

rm -rf "$work"
mkdir -p "$work/homes"
home() { mkdir -p "$work/homes/$1" && echo "$work/homes/$1"; }

cp -r "$root/examples/." "$(home examples)"
# Every charset, escape and random seed in one home (as many as the search
# finds); the single sources each in a home of their own.
seeds=$(home seeds)
for kind in charset escape random; do cp "$root/fuzz/corpus/$kind/"* "$seeds/"; done
for pair in language:MARLIX.LNG keyboard:MARLIX.KEY help:MARLIX.HLP; do
  for seed in "$root/fuzz/corpus/${pair%%:*}/"*; do
    cp "$seed" "$(home "${pair%%:*}-$(basename "$seed")")/${pair#*:}"
  done
done
# Made afresh: every kind of source from random bytes, from bytes with NUL
# and Ctrl-Z, with a line of 300 KB, and with 100,000 lines.
sources=(GARBAGE.CHS GARBAGE.ESC MARLIX.LNG MARLIX.KEY GARBAGE.RAN MARLIX.HLP)
for n in 1 2 3; do
  dir=$(home "random-bytes-$n")
  for name in "${sources[@]}"; do head -c $((4096 * n * n)) /dev/urandom >"$dir/$name"; done
done
dir=$(home nul-and-ctrl-z)
for name in "${sources[@]}"; do
  head -c 8192 /dev/urandom | tr '\000-\077' '\000\032\n\r ABCDEFGHIJKLMNOPQRSTUVWXYZ\\*#-:=+$,*0123456789abcdefghijk' >"$dir/$name"
done
dir=$(home long-lines)
line=$(head -c 300000 /dev/zero | tr '\0' 'x')
for name in "${sources[@]}"; do printf '1\n2\n1\n%s\n*B 1,%s\n- %s\n' "$line" "$line" "$line" >"$dir/$name"; done
dir=$(home many-lines)
awk 'BEGIN { print "Group"; for (i = 0; i < 100000; i++) printf "- item %d\r\n* other %d\n", i, i }' >"$dir/MANY.RAN"
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "*B %d,Title %d\r\ntext %d\r\n*E\r\n", i, i, i }' >"$dir/MARLIX.HLP"
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "ST_ImportFile text %d\nNo_Such_Name %d\n", i, i }' >"$dir/MARLIX.LNG"
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "F%d Help\n@%c Macro \"m%d\" Enter\n", i % 12 + 1, 65 + i % 26, i }' >"$dir/MARLIX.KEY"

passed=0
failed=0
for source in "$work/homes"/*/; do
  name=$(basename "$source")
  mkdir -p "$work/linux" "$work/windows"
  cp -r "$source" "$work/linux/$name"
  cp -r "$source" "$work/windows/$name"
  # MARLIX unset: both read and write the current directory, so that even the
  # paths in complaints are the same. Linux in the C locale, whose pipe gets
  # the code page's own bytes, as a Windows pipe does.
  (cd "$work/linux/$name" && env -u MARLIX LC_ALL=C "$linux" >"$work/linux/$name.console"; echo $? >"$work/linux/$name.exit")
  (cd "$work/windows/$name" && env -u MARLIX "$wine" "$windows" >"$work/windows/$name.console" 2>/dev/null </dev/null;
   echo $? >"$work/windows/$name.exit")
  if diff -r "$work/linux/$name" "$work/windows/$name" >"$work/$name.diff" &&
     cmp -s "$work/linux/$name.console" "$work/windows/$name.console" &&
     cmp -s "$work/linux/$name.exit" "$work/windows/$name.exit"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "DIFFERS: $name (see $work/$name.diff, the .console and .exit files)"
    head -5 "$work/$name.diff"
  fi
done
echo "Compared $(find "$work/linux" -type f ! -name '*.console' ! -name '*.exit' | wc -l) files in $((passed + failed)) homes"
echo "compare-builds: $passed passed, $failed failed"
((failed == 0))
