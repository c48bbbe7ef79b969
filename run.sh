#!/usr/bin/env bash
# Installs what is missing, builds Orvellis in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh --runtime-only
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVELLIS_WERROR=ON >/dev/null
cmake --build build-release --target orvellis
exec build-release/orvellis "$@"
