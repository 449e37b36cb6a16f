#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers)
# in build-fuzz and runs each for a bounded time over a copy of its seed corpus.
#   FUZZ_SECONDS   seconds per target (default 60)
#   FUZZ_TARGETS   names to run, blank-separated (default: all of fuzz/corpus/*)
# Fails when any target finds a crash, a sanitizer report or a broken property; the
# input that did it is left in build-fuzz/artifacts/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build-fuzz"
seconds=${FUZZ_SECONDS:-60}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTEVRA_FUZZ=ON -DTEVRA_BUILD_TESTS=OFF -DTEVRA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tevra_fuzz

# The store targets write every input to a file: keep those in memory when possible.
scratch_base=/dev/shm
[ -d "$scratch_base" ] || scratch_base=${TMPDIR:-/tmp}
export TEVRA_FUZZ_SCRATCH
TEVRA_FUZZ_SCRATCH=$(mktemp -d "$scratch_base/tevra-fuzz-XXXXXX")
trap 'rm -rf "$TEVRA_FUZZ_SCRATCH"' EXIT

targets=${FUZZ_TARGETS:-$(cd "$root/fuzz/corpus" && echo *)}
mkdir -p "$build/artifacts"
failed=()
for name in $targets; do
  echo "=== fuzz_$name for ${seconds}s"
  work="$build/corpus-run/$name"
  rm -rf "$work"
  mkdir -p "$work"
  cp "$root/fuzz/corpus/$name/"* "$work/"
  args=(-max_total_time="$seconds" -timeout=10 -print_final_stats=1
        -artifact_prefix="$build/artifacts/$name-")
  if [ -f "$root/fuzz/$name.dict" ]; then args+=(-dict="$root/fuzz/$name.dict"); fi
  if ! QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_$name" "${args[@]}" "$work" \
       >"$build/fuzz_$name.log" 2>&1; then
    failed+=("$name")
    tail -n 40 "$build/fuzz_$name.log"
  fi
  grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$build/fuzz_$name.log" || true
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found faults in: ${failed[*]} (inputs in $build/artifacts)"
  exit 1
fi
echo "fuzzing found nothing"
