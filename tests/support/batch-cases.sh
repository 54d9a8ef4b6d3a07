#!/usr/bin/env bash
# Runs a GoogleTest program's cases in one process and reports each case as
# a test of its own, for programs whose every process is costly (under Wine,
# about half a second each). CTest runs "run" once (a fixture's set-up), then
# each case's test runs "case", which shows that case's part of the output
# and ends as the case did; "check" (the fixture's clean-up) fails when the
# program's end says more than its cases did (a crash after the last case).
# A case the program never began (it ended early) runs alone.
# Usage: batch-cases.sh run   FOLDER [EMULATOR...] -- PROGRAM [ARGUMENTS...]
#        batch-cases.sh case  FOLDER [EMULATOR...] -- PROGRAM --gtest_filter=CASE [ARGUMENTS...]
#        batch-cases.sh check FOLDER
# (as a program's test emulator, "case" also passes --gtest_list_tests through).
# FOLDER holds the run's output.txt and status.
set -euo pipefail

mode=$1 folder=$2
shift 2
command=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do command+=("$1"); shift; done
[ $# -gt 0 ] && shift
command+=("$@")
output=$folder/output.txt

# The case's lines from "[ RUN      ] CASE" to its result line, and how it
# ended: OK, FAILED, SKIPPED, UNFINISHED (begun, never ended) or NONE.
case_part() {
  awk -v name="$1" '
    function ends(tag) { return index($0, tag name " (") == 1 || index($0, tag name ", where") == 1 }
    { sub(/\r$/, "") } # Windows programs end some lines with CR LF
    !inside && $0 == "[ RUN      ] " name { inside = 1 }
    inside { print }
    inside && ends("[       OK ] ") { result = "OK"; exit }
    inside && ends("[  FAILED  ] ") { result = "FAILED"; exit }
    inside && ends("[  SKIPPED ] ") { result = "SKIPPED"; exit }
    END { print (result != "" ? result : (inside ? "UNFINISHED" : "NONE")) }' "$output"
}

run_program() {
  rm -rf "$folder"
  mkdir -p "$folder"
  local status=0
  # One file for both streams, in the order they were written; never a pipe,
  # which Wine's background services would hold open.
  UPDATER_WINE_OUTPUT_THROUGH_FILES= "${command[@]}" >"$output" 2>&1 </dev/null || status=$?
  echo "$status" >"$folder/status"
  echo "the cases ran in one process; exit status $status"
}

report_case() {
  local name="" argument
  for argument in "${command[@]}"; do
    case "$argument" in
      --gtest_list_tests) exec "${command[@]}" ;;
      --gtest_filter=*) name=${argument#--gtest_filter=} ;;
    esac
  done
  local part result
  part=$( [ -f "$output" ] && case_part "$name" || echo NONE)
  result=${part##*$'\n'}
  case "$result" in
    OK|SKIPPED) echo "${part%$'\n'*}" ;;
    FAILED) echo "${part%$'\n'*}"; exit 1 ;;
    UNFINISHED)
      echo "${part%$'\n'*}"
      echo "The program ended in this case (exit status $(cat "$folder/status" 2>/dev/null || echo unknown))"
      exit 1 ;;
    NONE)
      echo "Not begun in the program's run (it ended before): running alone"
      exec "${command[@]}" ;;
  esac
}

# Passes when the exit status is 0, or when a case's failure accounts for it.
check_exit() {
  local status
  status=$(cat "$folder/status" 2>/dev/null || echo "none (the run did not finish)")
  if [ "$status" = 0 ] || grep -q '^\[  FAILED  \] ' "$output"; then
    echo "exit status $status"
    exit 0
  fi
  tail -n 40 "$output" 2>/dev/null || true
  echo "The program's run ended with exit status $status and no case failed" >&2
  exit 1
}

case "$mode" in
  run) run_program ;;
  case) report_case ;;
  check) check_exit ;;
  *) echo "usage: $0 run|case|check FOLDER [EMULATOR...] -- PROGRAM [ARGUMENTS...]" >&2; exit 2 ;;
esac
