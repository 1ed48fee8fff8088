#!/usr/bin/env bash
# Builds the Debian package of Velquist from the source tree, in a build
# directory of its own that is made anew each time, and prints its path:
# velquist_<version>-<release>_<architecture>.deb in that directory.
#
#   scripts/package.sh [build-dir] [-DVARIABLE=VALUE]...   (default build-package)
#
# -D settings go to CMake, such as the maintainer of the package:
#   scripts/package.sh -DVELQUIST_PACKAGE_MAINTAINER="Ann Example <ann@example.net>"
#
# The programs are built with Debian's optimisation and hardening flags
# (dpkg-buildflags), the dependencies are computed by dpkg-shlibdeps, and the
# time stamps come from the last commit (SOURCE_DATE_EPOCH), so the same tree
# gives the same package. A build directory that this script did not make is
# never removed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-package
cmake_settings=()
for argument in "$@"; do
  case $argument in
    -D*) cmake_settings+=("$argument") ;;
    *) build=$argument ;;
  esac
done
marker=.velquist-package-build

"$root/scripts/install-deps.sh"
umask 022
if [[ -e $build && ! -e $build/$marker ]] && [[ -n $(ls -A "$build" 2>/dev/null) ]]; then
  echo "package.sh: $build exists and was not made by this script; give another build directory" >&2
  exit 2
fi
rm -rf "$build"
mkdir -p "$build"
touch "$build/$marker"
build=$(cd "$build" && pwd)

if [[ -z ${SOURCE_DATE_EPOCH:-} ]] && git -C "$root" rev-parse --verify -q HEAD >/dev/null; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
fi

# The flags a Debian build passes, with every hardening feature; the paths of
# the source tree are mapped away from the binaries relative to the root.
cd "$root"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_INSTALL_PREFIX=/usr -DVELQUIST_TESTS=OFF -DVELQUIST_EMACSEN_COMMON=ON \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" "${cmake_settings[@]}" >/dev/null
cmake --build "$build" -j"${VELQUIST_BUILD_JOBS:-$(nproc)}"
(cd "$build" && cpack -G DEB >cpack.log) || { cat "$build/cpack.log" >&2; exit 1; }

packages=("$build"/velquist_*.deb)
if [[ ${#packages[@]} -ne 1 || ! -f ${packages[0]} ]]; then
  echo "package.sh: CPack made no single velquist_*.deb in $build" >&2
  exit 1
fi
echo "${packages[0]}"
