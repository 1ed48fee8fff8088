#!/usr/bin/env bash
# Checks manual pages: each must render without a single message from
# mandoc -T lint (errors, warnings and style) nor from groff with every warning
# on (man --warnings=w), and hold no placeholder left unfilled. Pages may be
# gzip-compressed.
#
#   scripts/lint-man.sh PAGE...
#   scripts/lint-man.sh                the pages of a build: build/man/*.[0-9]
#
# The pages in man/ carry the version and the documentation directory as
# placeholders; the build fills them in (cmake --build build --target man).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
pages=("$@")
if ((${#pages[@]} == 0)); then
  cmake --build "$root/build" --target man >/dev/null
  pages=("$root"/build/man/*.[0-9])
fi

failed=0
for page in "${pages[@]}"; do
  [[ -f $page ]] || { echo "lint-man.sh: no page $page" >&2; failed=1; continue; }
  messages=$(mandoc -T lint "$page" 2>&1 || true)
  messages+=$(MANWIDTH=80 man --warnings=w -E UTF-8 -l "$page" 2>&1 >/dev/null || true)
  messages+=$(zcat -f "$page" | grep -no '@[A-Z_]*@' | sed 's/$/: a placeholder the build did not fill in/' || true)
  if [[ -n $messages ]]; then
    echo "$page:"
    sed 's/^/  /' <<<"$messages"
    failed=1
  else
    echo "$page: clean"
  fi
done
exit "$failed"
