#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Orvellis need, only those that
# are missing, so it is quick to run again. Works as root or through sudo.
#   tools/install-deps.sh                 everything, for ./test.sh
#   tools/install-deps.sh --runtime-only  building and running the program, for ./run.sh
#   tools/install-deps.sh --package       building its Debian package, for tools/make-deb.sh
# For the tests it also unpacks pipewire-alsa's ALSA plugin into test-deps/ of the checkout, so
# that a test run needs no package archive.
set -euo pipefail
checkout=$(cd "$(dirname "$0")/.." && pwd)

# dpkg-dev: dpkg-buildflags gives a Release build its hardening flags.
# libasound2-plugins: ALSA's pulse plugin, through which the program records the server's sources.
build=(cmake ninja-build g++ pkg-config dpkg-dev qt6-base-dev qt6-svg-dev libasound2-dev libsndfile1-dev libpulse-dev
       libspeexdsp-dev libfontconfig-dev lame libasound2-plugins)
case "${1:-}" in
  "") packages=(
        "${build[@]}"
        pulseaudio pulseaudio-utils alsa-utils
        pipewire wireplumber pipewire-pulse
        sox libsox-fmt-mp3 mpg123
        xvfb xauth xdotool x11-utils imagemagick libxcb-damage0-dev
        dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0
        file desktop-file-utils appstream lintian procps
      ) ;;
  --runtime-only) packages=("${build[@]}") ;;
  --package) packages=("${build[@]}" file) ;;  # CPack finds the programs whose libraries it looks up with file
  *) echo "usage: $0 [--runtime-only | --package]" >&2; exit 2 ;;
esac

as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)

# apt's own progress as a line at every tenth of the way; dpkg's many lines go to the log, which
# is shown when the installation fails.
show_progress() {
  local log=$1 line stage shown=""
  while IFS= read -r line; do
    case "$line" in
      dlstatus:*) stage=downloading ;;
      pmstatus:*) stage=installing ;;
      *) echo "$line" >>"$log"; continue ;;
    esac
    # The share done is the field with a decimal point (dlstatus:FILE:SHARE:…, pmstatus:PACKAGE:SHARE:…).
    [[ $line =~ :([0-9]+)\.[0-9]+: ]] || continue
    local step="$stage $((BASH_REMATCH[1] / 10 * 10))%"
    if [ "$step" != "$shown" ]; then echo "  $step"; shown=$step; fi
  done
}

install_missing() {
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  local log
  log=$(mktemp /tmp/orvellis-install-deps.XXXXXX)
  if ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
         -o APT::Status-Fd=1 "${missing[@]}" 2>&1 | show_progress "$log"; then
    echo "apt-get install failed; the end of its output (all of it in $log):" >&2
    tail -n 30 "$log" >&2
    return 1
  fi
  rm -f "$log"
}

# pipewire-alsa conflicts with pulseaudio, so it is unpacked rather than installed, at the version
# of the installed PipeWire; tools/test-sound-server.sh loads its plugin from there.
unpack_pipewire_alsa() {
  local dir=$checkout/test-deps/pipewire-alsa version
  version=$(dpkg-query -W -f='${Version}' pipewire)
  [ "$(cat "$dir/version" 2>/dev/null)" = "$version" ] && return 0
  echo "Unpacking pipewire-alsa $version into $dir"
  local download sandbox=()
  download=$(mktemp -d)
  # apt's download user cannot enter root's private temporary folder; the one file comes from
  # the configured archive either way.
  [ "$(id -u)" -eq 0 ] && sandbox=(-o APT::Sandbox::User=root)
  if ! (cd "$download" && apt-get download -q "${sandbox[@]}" "pipewire-alsa=$version"); then
    rm -rf "$download"
    echo "could not download pipewire-alsa $version (apt-get download)" >&2
    return 1
  fi
  rm -rf "$dir" && mkdir -p "$dir"
  dpkg-deb -x "$download"/pipewire-alsa_*.deb "$dir/root"
  rm -rf "$download"
  echo "$version" >"$dir/version"
}

install_missing
[ -z "${1:-}" ] && unpack_pipewire_alsa
exit 0
