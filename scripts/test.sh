#!/usr/bin/env bash
# Installs what is missing, checks that no #include points up the layers
# (scripts/check-layers.sh) and that every source follows .clang-format
# (scripts/check-format.sh), then builds and tests TEVRA three ways:
#   build-ci     warnings as errors, every test
#   build-asan   address + undefined-behaviour sanitizers, every test but the soak
#   build-tsan   thread sanitizer, the tests that exercise threads (label "threads"), but the soak
# and then runs every fuzz target for FUZZ_SECONDS (default 60) each, the survey readers'
# targets for SURVEY_FUZZ_BUDGET (default 240) seconds together (scripts/fuzz.sh),
# and last builds the Debian package and checks it (scripts/check-package.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/check-layers.sh"
"$root/scripts/check-format.sh"
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# fontconfig keeps caches for the life of the process; the leak checker is told so.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"

run() {
  local dir=$1; shift
  local target=$1; shift
  local ctest_args=$1; shift
  echo "=== $dir"
  cmake -S "$root" -B "$root/$dir" -DTEVRA_BUILD_BENCH=OFF "$@" >/dev/null
  cmake --build "$root/$dir" -j"$jobs" --target "$target"
  # A label filter that matches no test fails rather than passing on nothing.
  # shellcheck disable=SC2086
  (cd "$root/$dir" && ctest --output-on-failure --no-tests=error -j"$jobs" $ctest_args)
}

run build-ci all "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEVRA_WERROR=ON
run build-asan all "-LE soak" -DCMAKE_BUILD_TYPE=Debug -DTEVRA_SANITIZE=address,undefined
run build-tsan tevra_threads_tests "-L threads -LE soak" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEVRA_SANITIZE=thread

echo "=== fuzz"
"$root/scripts/fuzz.sh"

echo "=== package"
"$root/scripts/check-package.sh"
