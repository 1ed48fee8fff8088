#!/usr/bin/env bash
# Builds the Debian package and checks it the way a user meets it:
#
#   1. the manual pages render without a message (scripts/lint-man.sh);
#   2. lintian reports no error, and no warning that docs/packaging.md does
#      not list with its reason;
#   3. dpkg -i installs it; the installed velquist compiles a copy of the
#      installed examples in a temporary directory (ending with "Finished!"
#      and writing every compiled file, the same bytes as the program built
#      in the tree); man finds and renders its pages; bash completes its
#      options;
#   4. dpkg --purge removes it again, leaving none of its files behind (its
#      one conffile, the Emacs start file, included).
#
#   scripts/check-package.sh [build-dir]     (default build-package)
#
# The package is removed on every way out, failures and interrupts included,
# so the machine is left as it was. It refuses to start when velquist is
# installed already or any file of the package exists, since installing over
# them and removing them would change the machine. Needs root (or sudo) for
# dpkg.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-package}
sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)

fail() {
  echo "check-package.sh: $*" >&2
  exit 1
}
step() { echo "== $*"; }

# The state dpkg has for velquist: installed, half-installed, config-files,
# ..., or not-installed (also when dpkg has never heard of it).
package_state() {
  local state
  state=$(dpkg-query -W -f='${db:Status-Status}' velquist 2>/dev/null || true)
  echo "${state:-not-installed}"
}
installed() { [[ $(package_state) == installed ]]; }

# dpkg as root, waiting up to two minutes while another dpkg or apt holds
# its lock (other checks and installs run on the same machine).
run_dpkg() {
  local waited=0 status output
  while :; do
    status=0
    output=$("${sudo_cmd[@]}" dpkg "$@" 2>&1) || status=$?
    if ((status != 0)) && grep -q 'lock' <<<"$output" && ((waited < 120)); then
      sleep 2
      waited=$((waited + 2))
      continue
    fi
    [[ -n $output ]] && echo "$output"
    return "$status"
  done
}

# --- Build and static checks ---------------------------------------------------
step "Building the package"
"$root/scripts/package.sh" "$build"
build=$(cd "$build" && pwd)
deb=$(echo "$build"/velquist_*.deb)

step "Manual pages"
"$root/scripts/lint-man.sh" "$build"/man/*.[0-9]

step "lintian"
# Warnings that are left on purpose: the tags in the table of the section
# "Lintian warnings left" of docs/packaging.md.
allowed=$(sed -n '/^## Lintian warnings left/,/^## /p' "$root/docs/packaging.md" |
  sed -n 's/^| `\([a-z0-9.+-]*\)` |.*/\1/p')
lintian_status=0
report=$(lintian --display-info --display-experimental "$deb" 2>&1) || lintian_status=$?
[[ -n $report ]] && echo "$report"
((lintian_status <= 1)) || fail "lintian failed to run (exit status $lintian_status)"
unexpected=0
while IFS= read -r line; do
  case $line in
    E:*) unexpected=1 ;;
    W:*)
      tag=$(awk '{print $3}' <<<"$line")
      grep -qxF "$tag" <<<"$allowed" || { echo "not listed in docs/packaging.md: $tag"; unexpected=1; } ;;
  esac
done <<<"$report"
((unexpected == 0)) || fail "lintian reports errors or unlisted warnings"

# --- Installed checks ----------------------------------------------------------
mapfile -t package_files < <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}')
((${#package_files[@]})) || fail "the package holds no files"
[[ $(package_state) == not-installed ]] ||
  fail "velquist is known to dpkg already ($(package_state)); remove it (dpkg --purge velquist) before this check"
for file in "${package_files[@]}"; do
  [[ -e $file || -L $file ]] && fail "$file exists already; installing the package would replace it"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/velquist-package.XXXXXX")
we_installed=0
cleanup() {
  local status=$?
  # Whatever state a failed step left the package in, it goes.
  if ((we_installed)) && [[ $(package_state) != not-installed ]]; then
    echo "== dpkg -r velquist (cleaning up)"
    run_dpkg -r velquist >/dev/null || true
    [[ $(package_state) == not-installed ]] || run_dpkg --purge velquist >/dev/null || true
    [[ $(package_state) == not-installed ]] || { echo "check-package.sh: velquist could not be removed" >&2; status=1; }
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

step "dpkg -i"
we_installed=1
run_dpkg -i "$deb"
installed || fail "dpkg -i did not leave velquist installed"

step "The installed velquist on a copy of the installed examples"
[[ $(command -v velquist) == /usr/bin/velquist ]] || fail "velquist is not /usr/bin/velquist on PATH"
examples=/usr/share/doc/velquist/examples
[[ -d $examples ]] || fail "no $examples"
cp -r "$examples" "$work/home"
cp -r "$examples" "$work/reference"
# The bare command, as the editor's batch files call it: MARLIX names the home.
run_status=0
(cd "$work" && MARLIX="$work/home" velquist >"$work/console" 2>&1) || run_status=$?
((run_status == 0)) || { cat "$work/console"; fail "velquist exited with $run_status"; }
[[ $(tail -n1 "$work/console") == "Finished!" ]] ||
  { cat "$work/console"; fail "the run does not end with Finished!"; }
declare -A sizes=([LATIN1.CHX]=1066 [GERMAN.ESX]=1302)
for output in LATIN1.CHX GERMAN.ESX MARLIX.LNX MARLIX.KBD MARLIX.RLN MARLIX.RDX MARLIX.HLX; do
  [[ -s $work/home/$output ]] || fail "the run wrote no $output"
  if [[ -n ${sizes[$output]:-} ]]; then
    size=$(stat -c %s "$work/home/$output")
    ((size == sizes[$output])) || fail "$output is $size bytes, not ${sizes[$output]}"
  fi
done
[[ $(head -c 5 "$work/home/MARLIX.LNX") == "2.30 " ]] || fail "MARLIX.LNX does not begin with its stamp"
# The program of the tree compiles the same bytes.
MARLIX="$work/reference" "$build/velquist" >/dev/null 2>&1 || fail "the velquist of $build failed"
diff -r "$work/reference" "$work/home" >/dev/null || fail "the installed velquist compiles other bytes than $build/velquist"
ls -l "$work/home"
# velquist-dump, where the tree builds it, takes every compiled file for sound.
if [[ -x /usr/bin/velquist-dump ]]; then
  (cd "$work/home" && velquist-dump --check LATIN1.CHX GERMAN.ESX MARLIX.LNX MARLIX.KBD MARLIX.RDX MARLIX.HLX) ||
    fail "velquist-dump --check does not accept the compiled examples"
  echo "velquist-dump --check: every compiled example is sound"
fi
# Once velquist knows --version it must name the package's version; an older
# program takes it for no argument and compiles the empty directory it runs in.
mkdir "$work/empty"
version_line=$(cd "$work/empty" && MARLIX="$work/empty" velquist --version 2>&1 | head -n1 || true)
version=$(dpkg-query -W -f='${Version}' velquist)
if [[ $version_line == "velquist "* ]]; then
  [[ $version_line == "velquist ${version%-*}" ]] || fail "velquist --version says '$version_line', the package is $version"
  echo "velquist --version: $version_line"
else
  echo "velquist --version: not known to this program; skipped"
fi

step "Manual pages of the installed package"
# man -w SECTION NAME must find the installed page, which must render cleanly.
pages=("1 velquist" "5 velquist")
[[ -x /usr/bin/velquist-dump ]] && pages+=("1 velquist-dump")
[[ -x /usr/bin/velquist-lsp ]] && pages+=("1 velquist-lsp")
found=()
for page in "${pages[@]}"; do
  read -r section name <<<"$page"
  path=$(man -w "$section" "$name" 2>/dev/null || true)
  echo "man -w $section $name: ${path:-nothing}"
  [[ $path == "/usr/share/man/man$section/$name.$section.gz" ]] || fail "man -w $section $name does not find the installed page"
  found+=("$path")
done
[[ $(man -w velquist) == "${found[0]}" ]] || fail "man -w velquist does not find velquist(1)"
"$root/scripts/lint-man.sh" "${found[@]}"

step "Editors"
# velquist-lsp answers an editor's first request; Vim's addon is registered;
# Emacs finds the modes through the start file, compiled for its flavor.
if [[ -x /usr/bin/velquist-lsp ]]; then
  request='{"jsonrpc":"2.0","id":1,"method":"initialize","params":{}}'
  answer=$(printf 'Content-Length: %d\r\n\r\n%s' "${#request}" "$request" | timeout 20 velquist-lsp || true)
  [[ $answer == *'"name":"velquist-lsp"'* ]] || fail "velquist-lsp does not answer initialize: $answer"
  echo "velquist-lsp: answers initialize"
fi
[[ -f /usr/share/vim/registry/velquist.yaml && -f /usr/share/vim/addons/syntax/marlixkey.vim ]] ||
  fail "the Vim addon is not installed under /usr/share/vim"
if command -v emacs >/dev/null; then
  mode=$(cd "$work" && touch T.KEY && HOME=$work timeout 60 emacs -q --batch T.KEY --eval '(princ major-mode)' 2>/dev/null || true)
  [[ $mode == velquist-key-mode ]] || fail "Emacs does not visit a .KEY source in velquist-key-mode (got '$mode')"
  compiled=$(HOME=$work timeout 60 emacs -q --batch --eval '(princ (locate-library "velquist-mode"))' 2>/dev/null || true)
  [[ $compiled == *.elc ]] || fail "Emacs finds no compiled velquist-mode (got '$compiled')"
  echo "emacs: a .KEY source is visited in $mode, from $compiled"
fi

step "bash completion"
completions=/usr/share/bash-completion/completions
completion_check='
  source "$1"
  COMP_WORDS=(velquist --ch); COMP_CWORD=1; _velquist; echo "${COMPREPLY[*]}"
  COMP_WORDS=(velquist --messages = ""); COMP_CWORD=3; _velquist; echo "${COMPREPLY[*]}"
  cd "$2"; COMP_WORDS=(velquist ""); COMP_CWORD=1; _velquist; printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "'
mkdir -p "$work/dirs/alpha" "$work/dirs/beta" && touch "$work/dirs/file"
got=$(bash --norc --noprofile -c "$completion_check" completion "$completions/velquist" "$work/dirs" 2>&1)
expected=$'--check\nconsole gnu\nalpha beta '  # --messages=<TAB> offers both forms
[[ $got == "$expected" ]] || fail "bash completion of velquist gives '$got', not '$expected'"
echo "velquist --ch<TAB> --messages=<TAB> <TAB>: ${got//$'\n'/ | }"
if [[ -x /usr/bin/velquist-dump ]]; then
  got=$(bash --norc --noprofile -c 'source "$1"; COMP_WORDS=(velquist-dump --fo); COMP_CWORD=1
    _velquist_dump; echo "${COMPREPLY[*]}"' completion "$completions/velquist-dump" 2>&1)
  [[ $got == --format= ]] || fail "bash completion of velquist-dump --fo gives '$got'"
  echo "velquist-dump --fo<TAB>: $got"
fi

step "dpkg --purge"
run_dpkg --purge velquist
[[ $(package_state) == not-installed ]] || fail "dpkg --purge left velquist $(package_state)"
for file in "${package_files[@]}"; do
  [[ -e $file || -L $file ]] && fail "dpkg --purge left $file behind"
done
for left in /usr/share/emacs*/site-lisp/velquist /usr/share/emacs*/site-lisp/elpa/velquist; do
  [[ -e $left ]] && fail "dpkg --purge left $left behind"
done
we_installed=0
echo "Package check passed: $(basename "$deb")"
