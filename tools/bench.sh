#!/usr/bin/env bash
# Builds Orvellis in Release and runs every benchmark under bench/, with the private sound server
# the capture benchmark records from. Each prints its figures against a peer measured in the
# same run. Further arguments name benchmarks to run (for example bench_capture).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVELLIS_WERROR=ON >/dev/null
cmake --build build-release --target bench_encode bench_capture bench_encoder_link

# shellcheck source=tools/test-sound-server.sh
source tools/test-sound-server.sh
trap sound_server_stop EXIT
sound_server_start

benchmarks=("$@")
[ ${#benchmarks[@]} -eq 0 ] && benchmarks=(bench_encode bench_capture)
for name in "${benchmarks[@]}"; do
  echo "== $name"
  "build-release/bench/$name"
  echo
done
