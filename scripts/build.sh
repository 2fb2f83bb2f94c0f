#!/usr/bin/env bash
# Configures (once) and builds the tree into build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${TESSEL_BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build build -j "${TESSEL_JOBS:-$(nproc)}"
