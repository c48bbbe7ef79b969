#!/usr/bin/env bash
# Builds Orvellis in Release and makes its Debian package, build-release/orvellis_<version>_amd64.deb
# (`cpack -G DEB` in build-release/ once the program is built). Install it with
#   sudo apt install ./build-release/orvellis_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --package
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release --target orvellis
cd build-release
cpack -G DEB
