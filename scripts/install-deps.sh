#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests, the
# sanitizer builds, the fuzzers and the Debian package need and this machine
# lacks.
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev)
# The package: dpkg-buildflags and dpkg-shlibdeps, lintian, and the manual
# page checks (mandoc -T lint, man and groff for man --warnings).
packages+=(dpkg-dev lintian mandoc man-db)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
