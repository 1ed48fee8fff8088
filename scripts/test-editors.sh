#!/usr/bin/env bash
# The tests with real editors, each under a time limit so that a client
# that hangs fails instead of stopping CI:
#
#   - Vim in Ex mode with editors/vim: the file type and syntax groups at
#     chosen places of each kind's example, and :compiler velquist with
#     :make filling the quickfix list with every gnu line
#     (tests/editors/vim-syntax.vim);
#   - Neovim headless with its built-in client and velquist-lsp on a
#     language and a keyboard source: diagnostics equal to velquist -nWq
#     --messages=gnu, completion, hover, a quick fix (tests/editors/nvim-lsp.lua);
#   - Emacs in batch with editors/emacs/velquist-mode.el and eglot on a
#     keyboard source: the same (tests/editors/emacs-eglot.el).
#
#   scripts/test-editors.sh [build-dir]     (default build; built when missing)
#
# The clients come from scripts/install-deps.sh (vim-nox, neovim, emacs-nox,
# elpa-eglot). VELQUIST_EDITOR_TIMEOUT sets the limit of each client in
# seconds (default 120).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
limit=${VELQUIST_EDITOR_TIMEOUT:-120}

"$root/scripts/install-deps.sh"
if [[ ! -x $build/velquist || ! -x $build/velquist-lsp ]]; then
  cmake -S "$root" -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" -j"${VELQUIST_BUILD_JOBS:-$(nproc)}" --target velquist velquist-lsp
build=$(cd "$build" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/velquist-editors.XXXXXX")
trap 'rm -rf "$work"' EXIT
export VELQUIST_SOURCE_DIR=$root VELQUIST_LSP=$build/velquist-lsp PATH=$build:$PATH
# The clients' own files (viminfo, shada, eglot's state) stay in the scratch
# directory, and none of the user's settings is read.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_STATE_HOME=$work/home/.local/state XDG_CACHE_HOME=$work/home/.cache LC_ALL=C.UTF-8
mkdir -p "$HOME"

# One directory a client: its sources and, for each, the gnu lines that
# velquist -nWq --messages=gnu writes (velquist exits 1 on what it finds).
sources() {
  local dir=$work/$1
  mkdir -p "$dir"
  # A language source with two mistakes, a keyboard source with one (and,
  # for Emacs, which completes on this source, a command being typed).
  printf '; texts\nST_Imprtfile Oops\nST_ImportFile Import it\nWT_Bogus x\n' >"$dir/MARLIX.LNG"
  printf 'F1 Help\nF2 ReadAskExti\n' >"$dir/MARLIX.KEY"
  [[ $1 == emacs ]] && printf 'F3 ReadAsk\n' >>"$dir/MARLIX.KEY"
  (cd "$dir" && for kind in LNG KEY; do
    velquist -nWq --messages=gnu "MARLIX.$kind" 2>"$kind.gnu" >/dev/null || true
  done
  cp KEY.gnu gnu.txt)
  echo "$dir"
}

failed=0
run_client() {
  local name=$1 dir=$2
  shift 2
  local status=0
  (cd "$dir" && VELQUIST_TEST_DIR=$dir VELQUIST_TEST_OUT=$dir/outcome \
    timeout --kill-after=10 "$limit" "$@" </dev/null >"$dir/log" 2>&1) || status=$?
  if ((status == 0)) && [[ $(cat "$dir/outcome" 2>/dev/null) == ok ]]; then
    printf '%-8s ok\n' "$name"
  else
    failed=1
    ((status == 124 || status == 137)) && echo "$name: no end within $limit seconds" >>"$dir/outcome"
    printf '%-8s FAILED (status %d)\n' "$name" "$status"
    sed 's/^/         /' "$dir/outcome" 2>/dev/null || true
    tail -n 20 "$dir/log" | sed 's/^/   log: /'
  fi
}

run_client vim "$(sources vim)" vim -Nu NONE -i NONE -es -S "$root/tests/editors/vim-syntax.vim"
run_client neovim "$(sources neovim)" nvim --headless -u NONE -i NONE --noplugin \
  -c "luafile $root/tests/editors/nvim-lsp.lua"
run_client emacs "$(sources emacs)" emacs -q --batch -l "$root/tests/editors/emacs-eglot.el"
exit "$failed"
