#!/usr/bin/env bash
# Builds the Debian package tevra_<version>_<arch>.deb in build-package/: a release
# build with Debian's hardening flags, stripped, packed by CPack's DEB generator with
# Depends from dpkg-shlibdeps. The build's messages go to standard error; standard
# output is the package's path alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Its progress goes to standard error: standard output names the package file alone.
"$root/scripts/install-deps.sh" --packaging >&2
build="$root/build-package"

# The flags every Debian package is built with (stack protector, fortified functions,
# full RELRO, immediate binding); the release build type adds -O3 -DNDEBUG after them.
# Given on every run, not only the first, so a kept build folder follows them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTEVRA_BUILD_TESTS=OFF \
  -DTEVRA_BUILD_BENCH=OFF -DTEVRA_GIS_MODULE_IN_BUILD_TREE=OFF -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" \
  "${launcher[@]}" >&2
cmake --build "$build" -j"$(nproc)" >&2

# Only the package of this run stays, so no older version is taken for it.
rm -f "$build"/tevra_*.deb
(cd "$build" && cpack -G DEB >&2)
shopt -s nullglob
debs=("$build"/tevra_*.deb)
if [ ${#debs[@]} -ne 1 ]; then
  echo "package.sh: expected one tevra_*.deb in $build, found ${#debs[@]}" >&2
  exit 1
fi
echo "${debs[0]}"
