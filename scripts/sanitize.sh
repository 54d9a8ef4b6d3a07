#!/usr/bin/env bash
# Builds the test programs of one sanitizer job in a build folder of its own
# and runs them; fails on a failing test or on any sanitizer report, also one
# from a child process (the updater run by the end-to-end tests).
# Usage: sanitize.sh asan|tsan [PROGRAM...]
#   asan: AddressSanitizer + UndefinedBehaviorSanitizer (and leaks), unit and integration suites
#   tsan: ThreadSanitizer, the suites that run threads
#   PROGRAM...: only these of the job's test programs (e.g. tsan unit_download)
set -euo pipefail
cd "$(dirname "$0")/.."

job=${1:-}
shift || true
case "$job" in
  asan)
    sanitizers=address,undefined
    programs=(unit_platform unit_common unit_updatemanager unit_download unit_trust unit_install unit_app unit_tools unit_gui
              integration_network integration_download integration_manager integration_updater
              integration_publish) ;;
  tsan)
    sanitizers=thread
    programs=(unit_download integration_download unit_install integration_manager integration_updater) ;;
  *)
    echo "usage: $0 asan|tsan [PROGRAM...]" >&2
    exit 2 ;;
esac
if [ $# -gt 0 ]; then
  for program in "$@"; do
    [[ " ${programs[*]} " == *" $program "* ]] || { echo "$job runs no program $program" >&2; exit 2; }
  done
  programs=("$@")
fi

source scripts/ccache-env.sh
build="build-$job"
# The flags of build/, so that JUCE (not instrumented) is a ccache hit; our
# own code gets -O1 -g1 on top (cmake/Sanitizers.cmake).
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$UPDATER_RELWITHDEBINFO_FLAGS" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$UPDATER_RELWITHDEBINFO_FLAGS" \
    -DUPDATER_SANITIZE="$sanitizers" -DUPDATER_TEST_PROGRAMS="$(IFS=';'; echo "${programs[*]}")"
cmake --build "$build" --parallel "$(nproc)" --target "${programs[@]}"

# Reports go to files, so that a report in a child process whose exit status
# a test does not look at still fails the job. AddressSanitizer and
# UndefinedBehaviorSanitizer end the program at the first report;
# ThreadSanitizer lets it run on (stopping it at once can leave a thread
# that is never joined) and exits with status 66.
reports="$PWD/$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
suppressions="$PWD/tests/sanitizers"
logs="log_path=$reports/report:log_exe_name=1"
# The fast unwinder on every allocation: the slow one, which walks through
# libraries built without frame pointers (X11), made the job 2.4 times slower.
# A leak inside X11 is then matched by its library (tests/sanitizers/lsan.supp).
export ASAN_OPTIONS="$logs:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="$logs:print_stacktrace=1"
export TSAN_OPTIONS="$logs:suppressions=$suppressions/tsan.supp:second_deadlock_stack=1"

status=0
(cd "$build" && ctest --no-tests=error --output-on-failure --timeout 600 --parallel "$(nproc)") || status=$?

if compgen -G "$reports/report*" >/dev/null; then
  for report in "$reports"/report*; do
    echo "==== $report"
    cat "$report"
  done
  echo "$job: sanitizer reports above" >&2
  exit 1
fi
exit "$status"
