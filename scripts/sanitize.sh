#!/usr/bin/env bash
# Builds the test programs of one sanitizer job in a build folder of its own
# and runs them; fails on a failing test or on any sanitizer report, also one
# from a child process (the updater run by the end-to-end tests).
# Usage: sanitize.sh asan|tsan [PROGRAM...]
#   asan: AddressSanitizer + UndefinedBehaviorSanitizer (and leaks), the
#         programs labelled unit or integration
#   tsan: ThreadSanitizer, the programs labelled threads (their own threads)
#   PROGRAM...: only these of the job's test programs (e.g. tsan unit_download)
# The job's settings and its programs' labels are CMakePresets.json's.
set -euo pipefail
cd "$(dirname "$0")/.."

job=${1:-}
shift || true
case "$job" in
  asan|tsan) ;;
  *)
    echo "usage: $0 asan|tsan [PROGRAM...]" >&2
    exit 2 ;;
esac
# Each test has its program's name as a label.
targets=()
only=()
if [ $# -gt 0 ]; then
  targets=(--target "$@")
  only=(-L "^($(IFS='|'; echo "$*"))\$")
fi

build="build-$job"
# CMakePresets.json's "$job": the flags of build/, so that JUCE (not
# instrumented) is a ccache hit; our own code gets -O1 -g1 on top
# (cmake/Sanitizers.cmake).
cmake --preset "$job"
cmake --build --preset "$job" --parallel "$(nproc)" "${targets[@]}"

# Reports go to files (the test preset's sanitizer options, in
# $build/sanitizer-reports), so that a report in a child process whose exit
# status a test does not look at still fails the job. AddressSanitizer and
# UndefinedBehaviorSanitizer end the program at the first report;
# ThreadSanitizer lets it run on (stopping it at once can leave a thread
# that is never joined) and exits with status 66. The fast unwinder on every
# allocation: the slow one, which walks through libraries built without frame
# pointers (X11), made the job 2.4 times slower. A leak inside X11 is then
# matched by its library (tests/sanitizers/lsan.supp).
reports="$PWD/$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"

status=0
bash scripts/run-ctest.sh --preset "$job" "${only[@]}" || status=$?

if compgen -G "$reports/report*" >/dev/null; then
  for report in "$reports"/report*; do
    echo "==== $report"
    cat "$report"
  done
  echo "$job: sanitizer reports above" >&2
  exit 1
fi
exit "$status"
