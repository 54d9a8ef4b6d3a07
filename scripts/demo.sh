#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to the updater's main job.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh
bash scripts/build.sh

echo
echo "Running build/bin/updater without arguments; it answers with its usage:"
status=0
build/bin/updater || status=$?
echo "updater exited with code $status"
