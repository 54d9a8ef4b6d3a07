#!/usr/bin/env bash
# Runs a command with its output in a log file; on failure shows the log's end.
# Usage: run-logged.sh <log-file> <command> [arguments...]
set -uo pipefail
log=$1
shift
"$@" >"$log" 2>&1 && exit 0
status=$?
tail -n 40 "$log" >&2
echo "Failed ($status): $* (log: $log)" >&2
exit "$status"
