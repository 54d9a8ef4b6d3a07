#!/usr/bin/env bash
# Whole updates by the Windows build under Wine: builds updater.exe, updatectl.exe and the
# Windows stand-ins for an installer and a product (build-win64/), the Linux
# program that drives them (build/), and runs its tests with ctest in build/.
# They fail, rather than skip, when something they need is missing.
# Arguments go to ctest (-R https, -V).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/windows/install-packages.sh
bash scripts/build-windows.sh updater updatectl updater_signed_test test_installer test_product test_root_store \
  scripted_installer
bash scripts/build.sh integration_updater_wine
# CMakePresets.json's "wine-e2e": -L wine in build/, with the Windows build's folder.
bash scripts/run-ctest.sh --preset wine-e2e "$@"
