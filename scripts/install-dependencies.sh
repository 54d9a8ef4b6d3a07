#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need.
# Packages named as arguments are installed too (scripts/windows/install-packages.sh).
# Only missing packages are installed; needs root (or sudo) when any is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ccache git
  juce-modules-source libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev
  libxrandr-dev libxinerama-dev libxcursor-dev libpng-dev libjpeg-dev fonts-dejavu-core
  libpoco-dev libboost-dev libboost-filesystem-dev libssl-dev zlib1g-dev
  libgtest-dev googletest
  openssl ca-certificates nginx-light tinyproxy-bin curl bc iproute2 python3
  xvfb xdotool x11-apps x11-xserver-utils imagemagick
  clang-14 libclang-rt-14-dev
  "$@"
)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
