#!/usr/bin/env bash
# One command from a fresh Debian 12 machine to a full test run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh
bash scripts/build.sh
cd build
ctest --output-on-failure --timeout 300
