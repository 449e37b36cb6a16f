#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (address and undefined-behaviour sanitizers)
# in build-fuzz and runs each for a bounded time over a copy of its seed corpus, as many
# at once as there are cores.
#   FUZZ_SECONDS         seconds per target (default 60); when set, for the survey
#                        readers' targets too
#   SURVEY_FUZZ_BUDGET   seconds for all survey readers' targets together, split evenly,
#                        when FUZZ_SECONDS is not set (default 240, at least 5 each)
#   FUZZ_TARGETS         names to run, blank-separated (default: all of fuzz/corpus/* and
#                        survey_<reader> for every folder of tests/survey/fixtures)
# A survey reader's target is seeded with that reader's test fixtures.
# Fails when any target finds a crash, a sanitizer report or a broken property; the
# input that did it is left in build-fuzz/artifacts/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build="$root/build-fuzz"
seconds=${FUZZ_SECONDS:-60}
survey_fixtures="$root/tests/survey/fixtures"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTEVRA_FUZZ=ON -DTEVRA_BUILD_TESTS=OFF -DTEVRA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target tevra_fuzz

# The store targets write every input to a file: keep those in memory when possible.
scratch_base=/dev/shm
[ -d "$scratch_base" ] || scratch_base=${TMPDIR:-/tmp}
export TEVRA_FUZZ_SCRATCH
TEVRA_FUZZ_SCRATCH=$(mktemp -d "$scratch_base/tevra-fuzz-XXXXXX")
trap 'rm -rf "$TEVRA_FUZZ_SCRATCH"' EXIT

survey_targets=()
for dir in "$survey_fixtures"/*/; do
  [ -d "$dir" ] && survey_targets+=("survey_$(basename "$dir")")
done
targets=${FUZZ_TARGETS:-"$(cd "$root/fuzz/corpus" && echo *) ${survey_targets[*]}"}
survey_count=0
for name in $targets; do
  [[ $name == survey_* ]] && survey_count=$((survey_count + 1))
done
survey_seconds=$seconds
if [ -z "${FUZZ_SECONDS:-}" ] && [ "$survey_count" -gt 0 ]; then
  survey_seconds=$(( ${SURVEY_FUZZ_BUDGET:-240} / survey_count ))
  [ "$survey_seconds" -ge 5 ] || survey_seconds=5
fi
mkdir -p "$build/artifacts"

# Fuzzes one target for its seconds over a copy of its seeds; its output goes to
# build-fuzz/fuzz_<name>.log and its exit status to build-fuzz/fuzz_<name>.status.
fuzz_one() {
  local name=$1 target_seconds=$2 seeds=$3
  local work="$build/corpus-run/$name"
  rm -rf "$work"
  mkdir -p "$work"
  cp "$seeds/"* "$work/"
  local args=(-max_total_time="$target_seconds" -timeout=10 -print_final_stats=1
              -artifact_prefix="$build/artifacts/$name-")
  if [ -f "$root/fuzz/$name.dict" ]; then args+=(-dict="$root/fuzz/$name.dict"); fi
  local status=0
  QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_$name" "${args[@]}" "$work" \
    >"$build/fuzz_$name.log" 2>&1 || status=$?
  echo "$status" >"$build/fuzz_$name.status"
}

# Each fuzzer runs on one core for its wall-clock seconds: as many run at once as there
# are cores, so the budget of each target stays and the whole run takes less time.
parallel=$(nproc)
names=()
for name in $targets; do
  if [[ $name == survey_* ]]; then
    target_seconds=$survey_seconds
    seeds="$survey_fixtures/${name#survey_}"
  else
    target_seconds=$seconds
    seeds="$root/fuzz/corpus/$name"
  fi
  echo "=== fuzz_$name for ${target_seconds}s"
  rm -f "$build/fuzz_$name.status"
  while [ "$(jobs -pr | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  fuzz_one "$name" "$target_seconds" "$seeds" &
  names+=("$name")
done
wait

failed=()
for name in "${names[@]}"; do
  echo "=== fuzz_$name"
  status=$(cat "$build/fuzz_$name.status" 2>/dev/null || echo "no status")
  if [ "$status" != 0 ]; then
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
