#!/usr/bin/env bash
# Builds Orvellis in Release and runs every benchmark under bench/, on a virtual X display and
# with a private sound server whose sink nothing else reads (bench_capture pins it itself for its
# pinned figures). Each benchmark measures ours and a peer in interleaved rounds and prints the
# median ratio with its spread. Further arguments name the benchmarks to run (for example
# bench_startup); ORVELLIS_BENCH_ROUNDS and ORVELLIS_BENCH_SECONDS change the rounds.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVELLIS_WERROR=ON >/dev/null
cmake --build build-release --target orvellis bench_encode bench_capture bench_startup bench_bare_window \
  bench_bare_window_linked bench_encoder_link

# shellcheck source=tools/test-sound-server.sh
source tools/test-sound-server.sh
work=$(mktemp -d /tmp/orvellis-bench.XXXXXX)
trap 'sound_server_stop; rm -rf "$work"' EXIT
# Qt's windows find no accessibility bus and no desktop settings: they cost what a plain desktop's do.
# Nothing is written into the user's own home, the sound server's clients included.
export XDG_RUNTIME_DIR=$work/run HOME=$work/home
mkdir -m 0700 -p "$XDG_RUNTIME_DIR" "$HOME"
ORVELLIS_SINK_UNPINNED=yes sound_server_start

benchmarks=("$@")
[ ${#benchmarks[@]} -eq 0 ] && benchmarks=(bench_encode bench_startup bench_capture)
for name in "${benchmarks[@]}"; do
  echo "== $name"
  case "$name" in
    bench_encode)
      # Five minutes of stereo noise, which keeps the encoder busy as speech and music do.
      sox -n -r 44100 -c 2 -b 16 "$work/noise.wav" synth 300 pinknoise vol 0.5
      "build-release/bench/$name" "$work/noise.wav" ;;
    *) tools/with-xvfb.sh "build-release/bench/$name" ;;
  esac
  echo
done
