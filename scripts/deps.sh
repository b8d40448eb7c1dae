#!/usr/bin/env bash
# Install the Debian packages the build needs, only when some are missing.
set -eu
pkgs="build-essential cmake pkg-config libgtest-dev libgmock-dev libplplot-dev libplplot-data plplot-driver-cairo plplot-driver-xwin libx11-dev xvfb xdotool"
missing=""
for p in $pkgs; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends $missing
