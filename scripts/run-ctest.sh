#!/usr/bin/env bash
# Runs ctest with these arguments (from the checkout: --preset NAME ...).
# Under CI (CI=true), where everything a test needs is there, a test that
# ctest reports as skipped fails the run.
set -euo pipefail

# Most tests wait (for servers, processes, windows, timeouts) far more than
# they compute: three at a time a core, up to twelve, unless told otherwise.
cores=$(nproc)
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$((cores < 4 ? cores * 3 : 12))}

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
ctest --output-log "$log" "$@" || status=$?
if [ "${CI:-}" = true ] && grep -E '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" >&2; then
  echo "Tests skipped under CI=true (above): the run fails" >&2
  status=1
fi
exit "$status"
