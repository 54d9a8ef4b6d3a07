#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to a full test run: the Linux
# suites, the sanitizer builds, a short fuzzing run of every parser, then the
# Windows build's suites under Wine and updater.exe end to end.
set -euo pipefail
cd "$(dirname "$0")/.."

# Runs one step and says how long it took, for the time budget.
step() {
  local started=$SECONDS
  "$@"
  echo "== step took $((SECONDS - started)) s: $*"
}

# Every package, the Windows build's among them.
step bash scripts/windows/install-packages.sh

# The Windows dependencies (built once into a cache outside the clone; see
# README, "Building for Windows") build at the lowest priority beside the
# Linux steps, in the time their tests leave the cores idle. A failure here
# is only logged: the Windows build below builds them again and fails there.
# A process group of its own (to be stopped with the run), in this session:
# where the kernel shares the CPU between sessions first (autogroups), a
# session of its own would take half the cores whatever its priority.
deps_log=$(mktemp)
set -m
bash scripts/windows/build-dependencies.sh >"$deps_log" 2>&1 &
deps_pid=$!
set +m
ahead=$(mktemp -d)
ahead_pid=
trap 'kill -- -"$deps_pid" 2>/dev/null || true; [ -z "$ahead_pid" ] || kill -- -"$ahead_pid" 2>/dev/null || true
      rm -rf "$deps_log" "$ahead"' EXIT
wait_for_windows_dependencies() {
  if ! wait "$deps_pid"; then
    tail -n 40 "$deps_log"
    echo "The Windows dependencies' build beside the Linux steps failed; building them again" >&2
  fi
}

# The sanitizer and fuzzing build folders are built ahead, at the lowest
# priority, while the tests before them wait (a process group of its own, as
# above). A step that tests one waits until it is built (a failed build
# ahead fails again in the step, with its output).
built_ahead() {
  while [ ! -f "$ahead/$1.status" ] && kill -0 "$ahead_pid" 2>/dev/null; do
    sleep 1
  done
}

step bash scripts/build.sh
set -m
nice -n 19 bash scripts/build-ahead.sh "$ahead" asan tsan fuzz &
ahead_pid=$!
set +m
step bash scripts/run-ctest.sh --preset default # all but the Wine ones, which run last
step built_ahead asan
step bash scripts/sanitize.sh asan
step built_ahead tsan
step bash scripts/sanitize.sh tsan
step built_ahead fuzz
step bash scripts/fuzz.sh 15

# The Windows build's test programs under Wine, then updater.exe updating
# Windows programs end to end.
step wait_for_windows_dependencies
step bash scripts/build-windows.sh test_programs updater
step bash scripts/test-windows.sh --timeout 300
step bash scripts/test-windows-e2e.sh
