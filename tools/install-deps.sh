#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Orvellis need, only those that
# are missing, so it is quick to run again. Works as root or through sudo.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libasound2-dev libpulse-dev libsndfile1-dev
  lame
  pulseaudio pulseaudio-utils libasound2-plugins alsa-utils
  pipewire wireplumber pipewire-pulse
  sox libsox-fmt-mp3 mpg123
  xvfb xauth xdotool x11-utils imagemagick
  dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  dpkg-dev desktop-file-utils appstream lintian
)
if [ "${1:-}" = "--runtime-only" ]; then
  packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-svg-dev libasound2-dev libpulse-dev libsndfile1-dev lame
            libasound2-plugins)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
