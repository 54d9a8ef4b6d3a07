#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang into build-fuzz/ and
# runs each for SECONDS (default 60), one a core at a time, starting from its
# seeds in tests/fuzz/corpus/<target>/. Fails on any finding: a crash, a sanitizer
# report, a leak, or an input that takes longer than 10 s. Findings are kept
# in build-fuzz/findings/<target>/, each run's log in build-fuzz/fuzz-<target>.log.
# Usage: fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=build-fuzz # CMakePresets.json's "fuzz"
cmake --preset fuzz
cmake --build --preset fuzz --parallel "$(nproc)"

# Runs one target; its status says whether it found something.
fuzz_target() {
  local target=$1 seeds=$2
  # New inputs go to the build folder's corpus, which grows from run to run;
  # the seeds in the repository stay as they are.
  local corpus="$build/corpus/$target" findings="$build/findings/$target/"
  local log="$build/fuzz-$target.log" status=0
  mkdir -p "$corpus" "$findings"
  "$build/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$findings" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
  local executions
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz_$target: ${executions:-?} executions in ${seconds} s"
  if [ "$status" -ne 0 ]; then
    tail -n 80 "$log"
    touch "$build/findings/$target.failed"
  fi
}

# One target a core at a time.
mkdir -p "$build/findings"
rm -f "$build"/findings/*.failed
running=0
for seeds in tests/fuzz/corpus/*/; do
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_target "$(basename "$seeds")" "$seeds" &
  running=$((running + 1))
done
wait

failed=()
for marker in "$build"/findings/*.failed; do
  [ -e "$marker" ] && failed+=("$(basename "$marker" .failed)")
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "Fuzzing found faults in: ${failed[*]} (inputs in $build/findings/)" >&2
  exit 1
fi
