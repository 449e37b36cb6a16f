#!/usr/bin/env bash
# Installs what is missing, then builds and tests TEVRA three ways:
#   build-ci     warnings as errors, every test
#   build-asan   address + undefined-behaviour sanitizers, every test but the soak
#   build-tsan   thread sanitizer, the tests of the transfer workers (label "threads")
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

run() {
  local dir=$1; shift
  local ctest_args=$1; shift
  echo "=== $dir"
  cmake -S "$root" -B "$root/$dir" -DTEVRA_BUILD_BENCH=OFF "$@" >/dev/null
  cmake --build "$root/$dir" -j"$jobs"
  # shellcheck disable=SC2086
  (cd "$root/$dir" && ctest --output-on-failure -j"$jobs" $ctest_args)
}

run build-ci "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEVRA_WERROR=ON
run build-asan "-LE soak" -DCMAKE_BUILD_TYPE=Debug -DTEVRA_SANITIZE=address,undefined
run build-tsan "-L threads" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEVRA_SANITIZE=thread
