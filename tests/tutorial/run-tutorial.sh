#!/usr/bin/env bash
# The tutorial's test: runs every shell block of docs/tutorial.md (the
# blocks fenced as sh), in order, in one shell in an empty directory, with
# the two programs on PATH, in the C locale and with MARLIX unset, and
# compares what each block prints (standard output and error together) with
# the text block that follows it, when one does with nothing but blank lines
# between. A block that fails (set -e) fails the test, as does any output
# that differs from the one shown.
#
#   tests/tutorial/run-tutorial.sh TUTORIAL.md PROGRAM-DIRECTORY
set -euo pipefail
tutorial=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
programs=$(cd "$2" && pwd)
for program in velquist velquist-dump; do
  [[ -x $programs/$program ]] || { echo "no $program in $programs" >&2; exit 1; }
done
command -v make >/dev/null || { echo "the tutorial's Makefile needs make (scripts/install-deps.sh installs it)" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/blocks" "$scratch/home"

# Splits the tutorial: blocks/N.sh for the Nth shell block, blocks/N.expected
# for the text block right after it.
awk -v dir="$scratch/blocks" '
  function flush_prose() { if ($0 !~ /^[[:space:]]*$/) last = "" }
  /^```/ {
    if (!inside) {
      kind = substr($0, 4); inside = 1
      if (kind == "sh") { n++; file = dir "/" n ".sh" }
      else if (kind == "text" && last == "sh") { file = dir "/" n ".expected" }
      else { file = "" }
      if (file != "") printf "" > file
      next
    }
    inside = 0
    if (file != "") close(file)
    last = (kind == "sh") ? "sh" : ""
    next
  }
  inside { if (file != "") print > file; next }
  { flush_prose() }
' "$tutorial"

count=$(find "$scratch/blocks" -name '*.sh' | wc -l)
((count > 0)) || { echo "no shell block in $tutorial" >&2; exit 1; }

# One shell for all the blocks, so that a cd or a variable carries on.
runner="$scratch/run.sh"
{
  echo 'set -e'
  for ((i = 1; i <= count; i++)); do
    echo "echo $i > '$scratch/reached'"
    echo ". '$scratch/blocks/$i.sh' > '$scratch/blocks/$i.out' 2>&1"
  done
  echo "echo done > '$scratch/reached'"
} > "$runner"

status=0
(
  cd "$scratch/home"
  unset MARLIX
  export LC_ALL=C PATH="$programs:$PATH"
  bash "$runner"
) || status=$?
reached=$(cat "$scratch/reached" 2>/dev/null || echo 0)
if [[ $reached != done ]]; then
  echo "block $reached of $count failed (exit status $status):" >&2
  sed 's/^/  | /' "$scratch/blocks/$reached.sh" >&2
  echo "it printed:" >&2
  sed 's/^/  | /' "$scratch/blocks/$reached.out" >&2
  exit 1
fi

failed=0
for ((i = 1; i <= count; i++)); do
  [[ -f $scratch/blocks/$i.expected ]] || continue
  if ! diff -u --label "shown after block $i" --label "printed by block $i" \
      "$scratch/blocks/$i.expected" "$scratch/blocks/$i.out" >&2; then
    failed=1
  fi
done
((failed == 0)) || exit 1
echo "all $count shell blocks of $(basename "$tutorial") ran; every output shown is the one printed"
