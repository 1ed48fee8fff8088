#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests, the
# sanitizer builds, the fuzzers and the Debian package need and this machine
# lacks. With
# --windows, also what the Windows cross build and its tests under Wine need:
# the mingw-w64 C++ compiler, the GoogleTest sources to build with it, and
# Wine (without its recommended desktop packages).
# Usage: scripts/install-deps.sh [--windows]
set -euo pipefail

# make runs the Makefile of docs/tutorial.md, whose test runs every block.
# The tests use GoogleTest alone (no GoogleMock); the benchmarks under bench/
# have a harness of their own.
packages=(cmake ninja-build g++ make libgtest-dev clang libclang-rt-14-dev)
# The package: dpkg-buildflags and dpkg-shlibdeps, lintian, and the manual
# page checks (mandoc -T lint, man and groff for man --warnings).
packages+=(dpkg-dev lintian mandoc man-db)
# The language server's JSON library, the parallel flush's io_uring library,
# and the real clients its tests drive: Neovim, Emacs with eglot, Vim, and
# headless Chromium for the keyboard map.
packages+=(nlohmann-json3-dev liburing-dev neovim emacs-nox elpa-eglot vim-nox chromium)
windows_packages=(g++-mingw-w64-x86-64-posix googletest wine64 bsdutils)

missing_of() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || echo "$package"
  done
}

sudo_cmd=()
[[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
updated=false
install() {
  local extra=("$1")
  shift
  ((${#@})) || return 0
  echo "Installing: $*"
  if ! $updated; then
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
    updated=true
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq "${extra[@]}" "$@"
}

mapfile -t missing < <(missing_of "${packages[@]}")
install --install-recommends "${missing[@]}"
if [[ ${1:-} == --windows ]]; then
  mapfile -t missing < <(missing_of "${windows_packages[@]}")
  install --no-install-recommends "${missing[@]}"
fi
