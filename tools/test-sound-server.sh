# Sourced by test.sh: a private PulseAudio server with a null sink, for the tests that need real
# sound. Its runtime folder and socket are its own, so it never touches a desktop's server.
# ALSA's "default" device reaches it through libasound2-plugins once PULSE_SERVER is set.

sound_server_start() {
  ORVELLIS_PULSE_DIR=$(mktemp -d /tmp/orvellis-pulse.XXXXXX)
  export PULSE_RUNTIME_PATH="$ORVELLIS_PULSE_DIR/runtime"
  export PULSE_STATE_PATH="$ORVELLIS_PULSE_DIR/state"
  export PULSE_SERVER="unix:$ORVELLIS_PULSE_DIR/native"
  export PULSE_SINK=orvellis_null
  export PULSE_SOURCE=orvellis_null.monitor
  mkdir -p "$PULSE_RUNTIME_PATH" "$PULSE_STATE_PATH"
  # No realtime scheduling: as root the server would take it, and the kernel kills a realtime
  # thread that seems to run for 200 ms on end, which a stall of a shared machine can look like.
  pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit=yes --use-pid-file=no \
    --system=no -n --realtime=no --high-priority=no --log-target=file:"$ORVELLIS_PULSE_DIR/log" \
    --load="module-native-protocol-unix socket=$ORVELLIS_PULSE_DIR/native auth-anonymous=1" \
    --load="module-null-sink sink_name=orvellis_null rate=44100 channels=2" \
    >/dev/null 2>&1 &
  ORVELLIS_PULSE_PID=$!
  for _ in $(seq 1 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! pactl info >/dev/null 2>&1; then
    echo "test sound server did not start; its log:" >&2
    cat "$ORVELLIS_PULSE_DIR/log" >&2 || true
    return 1
  fi
  pactl set-default-sink orvellis_null
  pactl set-default-source orvellis_null.monitor
  # Without a client that asks for low latency the null sink renders in blocks of up to two
  # seconds, and a new capture would hear nothing for that long; a real card has no such gap.
  parec --device=orvellis_null.monitor --latency-msec=10 >/dev/null 2>&1 &
  ORVELLIS_PULSE_READER_PID=$!
  sleep 2.5  # the block the sink was rendering when the reader came must run out first
}

# For a failed run: whether the server was still there, and the end of its log.
sound_server_report() {
  if [ -n "${ORVELLIS_PULSE_PID:-}" ] && kill -0 "$ORVELLIS_PULSE_PID" 2>/dev/null; then
    echo "test sound server: still running" >&2
  else
    echo "test sound server: gone" >&2
  fi
  tail -n 20 "$ORVELLIS_PULSE_DIR/log" >&2 2>/dev/null || true
}

sound_server_stop() {
  if [ -n "${ORVELLIS_PULSE_READER_PID:-}" ]; then
    kill "$ORVELLIS_PULSE_READER_PID" 2>/dev/null || true
    wait "$ORVELLIS_PULSE_READER_PID" 2>/dev/null || true
    ORVELLIS_PULSE_READER_PID=""
  fi
  if [ -n "${ORVELLIS_PULSE_PID:-}" ]; then
    kill "$ORVELLIS_PULSE_PID" 2>/dev/null || true
    wait "$ORVELLIS_PULSE_PID" 2>/dev/null || true
  fi
  [ -n "${ORVELLIS_PULSE_DIR:-}" ] && rm -rf "$ORVELLIS_PULSE_DIR"
  ORVELLIS_PULSE_PID=""
}
