#!/usr/bin/env bash
# A private PulseAudio server with a null sink "orvellis_null", whose monitor is the default
# source, for the tests that need real sound. Its folder and socket are its own, so it never
# touches a desktop's server. ALSA's "default" device reaches it through libasound2-plugins' pulse
# plugin. It takes no realtime scheduling: the kernel kills a realtime thread that seems to run
# for 200 ms on end, which a stall of a shared machine can look like.
#
# CTest starts and stops it as a fixture (tests/CMakeLists.txt):
#   tools/test-sound-server.sh start KIND DIR     starts it in DIR (made anew); KIND: pulseaudio
#   tools/test-sound-server.sh stop DIR           stops it; fails when it had died on its own
#   tools/test-sound-server.sh report DIR         whether it was still there, and its log's end
#   tools/test-sound-server.sh env KIND DIR       the environment of its clients, NAME=VALUE lines
# Sourced (tools/bench.sh, tools/screenshots.sh): sound_server_start starts a PulseAudio one in a
# folder of its own and exports its clients' environment; sound_server_stop ends it.

# --- the environment of the clients --------------------------------------------------------------

sound_server_env() {
  local kind=$1 dir=$2
  case "$kind" in
    pulseaudio)
      echo "PULSE_SERVER=unix:$dir/native"
      echo "PULSE_RUNTIME_PATH=$dir/runtime"
      echo "PULSE_STATE_PATH=$dir/state"
      echo "PULSE_SINK=orvellis_null"
      echo "PULSE_SOURCE=orvellis_null.monitor" ;;
    *) echo "unknown sound server: $kind (pulseaudio)" >&2; return 2 ;;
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
  launch "$dir" pulseaudio pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit=yes \
    --use-pid-file=no --system=no -n --realtime=no --high-priority=no \
    --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
    --load="module-null-sink sink_name=orvellis_null rate=44100 channels=2"
  wait_for_pactl "$dir" || return 1
  pactl set-default-sink orvellis_null && pactl set-default-source orvellis_null.monitor || return 1
  # Without a client that asks for low latency the null sink renders in blocks of up to two
  # seconds, and a new capture would hear nothing for that long; a real card has no such gap.
  # The reader's first bytes come with the first block rendered after it came: from then on the
  # blocks are short.
  launch "$dir" reader sh -c 'parec --device=orvellis_null.monitor --latency-msec=10 |
                              { head -c 1 >"$0/reader-heard"; exec cat >/dev/null; }' "$dir"
  for _ in $(seq 1 100); do
    [ -s "$dir/reader-heard" ] && return 0
    sleep 0.05
  done
  echo "the reader of the sink's monitor heard nothing in 5 s" >>"$dir/log"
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
  local line
  while IFS= read -r line; do export "${line?}"; done < <(sound_server_env "$kind" "$dir")
  if ! "start_$kind" "$dir"; then
    echo "test sound server ($kind) did not start; its log:" >&2
    cat "$dir/log" >&2
    sound_server_stop_in "$dir" >/dev/null 2>&1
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
    kill -9 -- "-$pid" 2>/dev/null
  done
  rm -f "$dir/pids"
  if [ ${#gone[@]} -eq 0 ]; then
    echo "still running at the end of the tests" >"$dir/status"
  else
    echo "gone before the end of the tests: ${gone[*]} had ended" >"$dir/status"
    sound_server_report "$dir" >&2
    return 1
  fi
}

sound_server_report() {
  local dir=${1%/}
  [ -f "$dir/log" ] || return 0
  echo "test sound server in $dir: $(cat "$dir/status" 2>/dev/null || echo "still running")" >&2
  tail -n 20 "$dir/log" >&2 2>/dev/null || true
}

# --- for the scripts that source this file ---------------------------------------------------------

sound_server_start() {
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
    report) sound_server_report "$2" ;;
    env) sound_server_env "$2" "$3" ;;
    *) echo "usage: $0 start KIND DIR | stop DIR | report DIR | env KIND DIR" >&2; exit 2 ;;
  esac
fi
