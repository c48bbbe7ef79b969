#!/usr/bin/env bash
# A private sound server with a null sink "orvellis_null" and a default source that hears it, for
# the tests that need real sound. Its folder, sockets and buses are its own, so it never touches
# a desktop's server. Two kinds:
#   pulseaudio  PulseAudio; ALSA's "default" device reaches it through libasound2-plugins' pulse
#               plugin. The source is the sink's monitor.
#   pipewire    PipeWire with WirePlumber (on a D-Bus session bus of its own) and pipewire-pulse.
#               ALSA reaches it either through pipewire-alsa's plugin, which tools/install-deps.sh
#               unpacked into test-deps/ (it conflicts with pulseaudio, so it is not installed), or
#               through the pulse plugin into pipewire-pulse. The source is a remap of the
#               sink's monitor: a real source, whose volume ALSA's Capture control moves.
# Neither takes realtime scheduling: the kernel kills a realtime thread that seems to run for
# 200 ms on end, which a stall of a shared machine can look like.
#
# CTest starts and stops it as a fixture (tests/CMakeLists.txt):
#   tools/test-sound-server.sh start KIND DIR     starts it in DIR (made anew)
#   tools/test-sound-server.sh stop DIR           stops it; fails when it had died on its own
#   tools/test-sound-server.sh report DIR [RUN]   how it ended, and its log's end; with RUN, only
#                                                 when it was started with ORVELLIS_TEST_RUN=RUN
#   tools/test-sound-server.sh env KIND DIR [alsa|pulse]
#                                                 the environment of its clients, NAME=VALUE lines;
#                                                 for pipewire, the ALSA route (default: alsa)
# Sourced (tools/bench.sh, tools/screenshots.sh): sound_server_start starts a PulseAudio one in a
# folder of its own (ORVELLIS_SOUND_DIR) and exports its clients' environment; sound_server_stop
# ends it. With ORVELLIS_SINK_UNPINNED=yes its sink has no quick reader: its pace is then its
# clients' own, as on a quiet desktop (PulseAudio only).

# --- the environment of the clients --------------------------------------------------------------

sound_server_env() {
  local kind=$1 dir=$2 route=${3:-alsa}
  case "$kind" in
    pulseaudio)
      echo "PULSE_SERVER=unix:$dir/native"
      echo "PULSE_RUNTIME_PATH=$dir/runtime"
      echo "PULSE_STATE_PATH=$dir/state"
      echo "PULSE_SINK=orvellis_null"
      echo "PULSE_SOURCE=orvellis_null.monitor" ;;
    pipewire)
      echo "PIPEWIRE_RUNTIME_DIR=$dir/runtime"
      echo "PULSE_SERVER=unix:$dir/pulse/native"
      echo "PULSE_RUNTIME_PATH=$dir/pulse/runtime"
      echo "PULSE_STATE_PATH=$dir/state"
      echo "PULSE_SINK=orvellis_null"
      echo "PULSE_SOURCE=orvellis_mic"
      [ "$route" = alsa ] && echo "ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:$dir/alsa.conf"
      ;;
    *) echo "unknown sound server: $kind (pulseaudio or pipewire)" >&2; return 2 ;;
  esac
  return 0
}

# --- starting --------------------------------------------------------------------------------------

# Starts a server process in the background, in a session of its own that outlives the caller,
# with no terminal and no pipe of the caller's (CTest waits for its test's output to close), and
# notes its pid, which is also its process group, under its name.
launch() {
  local dir=$1 name=$2
  shift 2
  setsid "$@" >>"$dir/log" 2>&1 </dev/null &
  echo "$name $!" >>"$dir/pids"
}

# Waits until pactl reaches the server, or one of its processes has died.
wait_for_pactl() {
  local dir=$1
  for _ in $(seq 1 100); do
    pactl info >/dev/null 2>&1 && return 0
    all_alive "$dir" || break
    sleep 0.1
  done
  pactl info >/dev/null 2>&1
}

# Whether the process runs: one that has ended may stay a zombie for a while, since its parent,
# the shell that started it, is gone.
running() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]
}

all_alive() {
  local name pid
  while read -r name pid; do
    running "$pid" || return 1
  done <"$1/pids"
}

start_pulseaudio() {
  local dir=$1
  mkdir -p "$PULSE_RUNTIME_PATH" "$PULSE_STATE_PATH"
  # No shared memory with the clients: PulseAudio 16 aborts now and then when a client's memfd
  # block goes astray ("non-registered memfd ID"); copying over the socket is plenty fast here.
  launch "$dir" pulseaudio pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit=yes \
    --use-pid-file=no --system=no -n --realtime=no --high-priority=no --disable-shm=yes \
    --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
    --load="module-null-sink sink_name=orvellis_null rate=44100 channels=2"
  wait_for_pactl "$dir" || return 1
  pactl set-default-sink orvellis_null && pactl set-default-source orvellis_null.monitor || return 1
  [ "${ORVELLIS_SINK_UNPINNED:-}" = yes ] || keep_sink_running "$dir"
}

# A quick reader of the sink's monitor for the server's whole life. Without a client that asks for
# low latency PulseAudio's null sink renders in blocks of up to two seconds, and PipeWire's lets its
# nodes idle, so a new capture would hear nothing for a while or lose its last moments at a pause;
# a real card, always running, has no such gap. The reader's first bytes come with the first block
# rendered after it came: from then on the sink keeps running in short blocks.
keep_sink_running() {
  local dir=$1
  launch "$dir" reader sh -c 'parec --device=orvellis_null.monitor --latency-msec=10 |
                              { head -c 1 >"$0/reader-heard"; exec cat >/dev/null; }' "$dir"
  for _ in $(seq 1 100); do
    [ -s "$dir/reader-heard" ] && return 0
    sleep 0.05
  done
  echo "the reader of the sink's monitor heard nothing in 5 s" >>"$dir/log"
  return 1
}

# pipewire-alsa's ALSA plugin as tools/install-deps.sh unpacked it, of the installed PipeWire's
# version.
pipewire_alsa_plugins() {
  local plugins installed
  plugins="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/test-deps/pipewire-alsa"
  installed=$(dpkg-query -W -f='${Version}' pipewire 2>/dev/null)
  if [ "$(cat "$plugins/version" 2>/dev/null)" != "$installed" ]; then
    echo "pipewire-alsa $installed is not unpacked in $plugins: tools/install-deps.sh unpacks it"
    return 1
  fi
  echo "$plugins"
}

write_pipewire_configs() {
  local dir=$1 plugins=$2
  # The daemon as Debian's, less the realtime, portal and X11 bell modules and the profiler.
  # Without realtime scheduling, on a busy machine, its default 1024-frame cycle (21 ms) comes
  # late now and then and the sound clicks; a 2048-frame cycle does not.
  cat >"$dir/pipewire.conf" <<EOF
context.properties = { core.daemon = true core.name = pipewire-0 link.max-buffers = 16
                       default.clock.quantum = 2048 default.clock.min-quantum = 2048 }
context.spa-libs = { audio.convert.* = audioconvert/libspa-audioconvert support.* = support/libspa-support }
context.modules = [
  { name = libpipewire-module-protocol-native }
  { name = libpipewire-module-metadata }
  { name = libpipewire-module-spa-device-factory }
  { name = libpipewire-module-spa-node-factory }
  { name = libpipewire-module-client-node }
  { name = libpipewire-module-client-device }
  { name = libpipewire-module-access }
  { name = libpipewire-module-adapter }
  { name = libpipewire-module-link-factory }
  { name = libpipewire-module-session-manager }
]
context.objects = [
  { factory = spa-node-factory
    args = { factory.name = support.node.driver node.name = Dummy-Driver node.group = pipewire.dummy
             priority.driver = 20000 } }
]
EOF
  cat >"$dir/pipewire-pulse.conf" <<EOF
context.spa-libs = { audio.convert.* = audioconvert/libspa-audioconvert support.* = support/libspa-support }
context.modules = [
  { name = libpipewire-module-protocol-native }
  { name = libpipewire-module-client-node }
  { name = libpipewire-module-adapter }
  { name = libpipewire-module-metadata }
  { name = libpipewire-module-protocol-pulse args = { server.address = [ "unix:$dir/pulse/native" ] } }
]
EOF
  cat >"$dir/wireplumber.conf" <<EOF
context.properties = { wireplumber.script-engine = lua-scripting }
context.spa-libs = { audio.convert.* = audioconvert/libspa-audioconvert support.* = support/libspa-support }
context.modules = [
  { name = libpipewire-module-protocol-native }
  { name = libpipewire-module-client-node }
  { name = libpipewire-module-client-device }
  { name = libpipewire-module-adapter }
  { name = libpipewire-module-metadata }
  { name = libpipewire-module-session-manager }
]
wireplumber.components = [
  { name = libwireplumber-module-lua-scripting, type = module }
  { name = main.lua, type = config/lua }
  { name = policy.lua, type = config/lua }
]
EOF
  # WirePlumber's own setup without its device monitors: on a desktop they would take the real
  # sound cards from under the desktop's server.
  mkdir -p "$dir/config/wireplumber/main.lua.d"
  cat >"$dir/config/wireplumber/main.lua.d/90-enable-all.lua" <<EOF
load_module("metadata")
default_access.enable()
device_defaults.enable()
stream_defaults.enable()
load_script("intended-roles.lua")
EOF
  # ALSA's default device and mixer through pipewire-alsa's plugin, loaded from where it was
  # unpacked; read after ALSA's own configuration, so it wins over the pulse plugin's default.
  local lib=$plugins/root/usr/lib/x86_64-linux-gnu/alsa-lib
  [ -d "$lib" ] || lib=$(dirname "$(find "$plugins/root" -name libasound_module_pcm_pipewire.so | head -n 1)")
  {
    echo "pcm_type.pipewire { lib \"$lib/libasound_module_pcm_pipewire.so\" }"
    echo "ctl_type.pipewire { lib \"$lib/libasound_module_ctl_pipewire.so\" }"
    cat "$plugins/root/usr/share/alsa/alsa.conf.d/50-pipewire.conf" \
        "$plugins/root/usr/share/alsa/alsa.conf.d/99-pipewire-default.conf"
  } >"$dir/alsa.conf"
}

start_pipewire() {
  local dir=$1 plugins
  plugins=$(pipewire_alsa_plugins) || { echo "$plugins" >>"$dir/log"; return 1; }
  write_pipewire_configs "$dir" "$plugins"
  mkdir -p "$PIPEWIRE_RUNTIME_DIR" "$PULSE_RUNTIME_PATH" "$PULSE_STATE_PATH" "$dir/pulse"
  local -a server_env=(env XDG_RUNTIME_DIR="$PIPEWIRE_RUNTIME_DIR" XDG_STATE_HOME="$PULSE_STATE_PATH"
                       XDG_CONFIG_HOME="$dir/config" DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus")
  launch "$dir" dbus-daemon dbus-daemon --session --address="unix:path=$dir/bus" --nofork --nopidfile
  launch "$dir" pipewire "${server_env[@]}" pipewire -c "$dir/pipewire.conf"
  for _ in $(seq 1 100); do
    [ -S "$dir/bus" ] && [ -S "$PIPEWIRE_RUNTIME_DIR/pipewire-0" ] && break
    sleep 0.05
  done
  launch "$dir" wireplumber "${server_env[@]}" wireplumber -c "$dir/wireplumber.conf"
  launch "$dir" pipewire-pulse "${server_env[@]}" pipewire -c "$dir/pipewire-pulse.conf"
  wait_for_pactl "$dir" || return 1
  # The sink at the graph's own rate, as a sound card's would be: one at another rate is resampled
  # with clicks by the null sink of PipeWire 0.3.65.
  pactl load-module module-null-sink sink_name=orvellis_null channels=2 >/dev/null &&
    pactl load-module module-remap-source master=orvellis_null.monitor source_name=orvellis_mic >/dev/null ||
    return 1
  # WirePlumber makes a new node the default only once it has seen it: set both until they hold.
  for _ in $(seq 1 100); do
    pactl set-default-sink orvellis_null 2>/dev/null
    pactl set-default-source orvellis_mic 2>/dev/null
    [ "$(pactl get-default-sink 2>/dev/null)" = orvellis_null ] &&
      [ "$(pactl get-default-source 2>/dev/null)" = orvellis_mic ] && { keep_sink_running "$dir"; return; }
    sleep 0.05
  done
  echo "the null sink and its source did not become the defaults" >>"$dir/log"
  return 1
}

sound_server_start_in() {
  local kind=$1 dir=$2
  # A unix socket's path has room for 107 bytes.
  if [ ${#dir} -gt 80 ]; then
    echo "the sound server's folder $dir is too long for its sockets: use a shorter build folder" >&2
    return 1
  fi
  [ -f "$dir/pids" ] && sound_server_stop_in "$dir" >/dev/null 2>&1  # one left by a run that was killed
  rm -rf "$dir" && mkdir -p "$dir" && : >"$dir/pids" && : >"$dir/log"
  echo "$kind" >"$dir/kind"
  echo "${ORVELLIS_TEST_RUN:-}" >"$dir/run"
  local line
  while IFS= read -r line; do export "${line?}"; done < <(sound_server_env "$kind" "$dir" pulse)
  if ! "start_$kind" "$dir"; then
    echo "test sound server ($kind) did not start; its log:" >&2
    cat "$dir/log" >&2
    sound_server_stop_in "$dir" >/dev/null 2>&1
    echo "did not start" >"$dir/status"
    return 1
  fi
}

# --- stopping and reporting ------------------------------------------------------------------------

# Stops every process of the server, the last started first, and notes whether all were still
# running; false when one had died on its own.
sound_server_stop_in() {
  local dir=$1 name pid gone=() alive=()
  [ -f "$dir/pids" ] || return 0
  while read -r name pid; do
    if running "$pid"; then alive=("$pid" "${alive[@]}"); else gone+=("$name"); fi
  done <"$dir/pids"
  for pid in "${alive[@]}"; do
    kill -- "-$pid" 2>/dev/null
    for _ in $(seq 1 50); do running "$pid" || break; sleep 0.05; done
    kill -9 -- "-$pid" 2>/dev/null || true  # most often it has ended already
  done
  rm -f "$dir/pids"
  if [ ${#gone[@]} -eq 0 ]; then
    echo "ran until its last test, then was stopped" >"$dir/status"
  else
    echo "gone before the end of the tests: ${gone[*]} had ended" >"$dir/status"
    sound_server_report "$dir" >&2
    return 1
  fi
}

# How the server ended and the end of its log; with a run, only for a server of that run.
sound_server_report() {
  local dir=${1%/} run=${2:-} status
  [ -f "$dir/log" ] || return 0
  [ -n "$run" ] && [ "$(cat "$dir/run" 2>/dev/null)" != "$run" ] && return 0
  if [ -f "$dir/status" ]; then
    status=$(cat "$dir/status")
  elif [ -f "$dir/pids" ] && all_alive "$dir"; then
    status="still running: its stop did not run"
  else
    status="ended, but its stop did not run"
  fi
  echo "test sound server ($(cat "$dir/kind" 2>/dev/null)) in $dir: $status" >&2
  tail -n 20 "$dir/log" >&2 2>/dev/null || true
}

# --- for the scripts that source this file ---------------------------------------------------------

sound_server_start() {
  export ORVELLIS_SOUND_DIR
  ORVELLIS_SOUND_DIR=$(mktemp -d /tmp/orvellis-sound.XXXXXX)
  sound_server_start_in pulseaudio "$ORVELLIS_SOUND_DIR" || return 1
  local line
  while IFS= read -r line; do export "${line?}"; done < <(sound_server_env pulseaudio "$ORVELLIS_SOUND_DIR")
}

sound_server_stop() {
  [ -n "${ORVELLIS_SOUND_DIR:-}" ] || return 0
  sound_server_stop_in "$ORVELLIS_SOUND_DIR" >/dev/null 2>&1
  rm -rf "$ORVELLIS_SOUND_DIR"
  ORVELLIS_SOUND_DIR=""
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -uo pipefail
  case "${1:-}" in
    start) sound_server_start_in "$2" "$3" ;;
    stop) sound_server_stop_in "$2" ;;
    report) sound_server_report "$2" "${3:-}" ;;
    env) sound_server_env "$2" "$3" "${4:-alsa}" ;;
    *) echo "usage: $0 start KIND DIR | stop DIR | report DIR [RUN] | env KIND DIR [alsa|pulse]" >&2; exit 2 ;;
  esac
fi
