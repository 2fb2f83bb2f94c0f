#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (no display or input needed).
#   scripts/test.sh [ctest arguments...]
#   scripts/test.sh --sanitize [ctest arguments...]
#       builds into build-sanitize/ with the address and undefined-behaviour sanitizers
#       and runs every test there; a sanitizer report of any process fails its test.
# TESSEL_JOBS sets the number of parallel build jobs (default: all processors), TESSEL_TEST_JOBS
# the number of tests run at once (default: as many, at most 16).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${TESSEL_JOBS:-$(nproc)}
# Most tests start the real program, many on a display, and wait for what it shows: more
# of them at once than 16 make a loaded machine miss those waits.
test_jobs=${TESSEL_TEST_JOBS:-$(( jobs < 16 ? jobs : 16 ))}
"$root/scripts/deps.sh" --test
if [ "${1:-}" = --sanitize ]; then
    shift
    build="$root/build-sanitize"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSEL_SANITIZE=ON
    cmake --build "$build" -j "$jobs"
    cd "$build"
    ctest --output-on-failure -j "$test_jobs" --timeout 1800 "$@"
    exit
fi
TESSEL_JOBS=$jobs "$root/scripts/build.sh"
cd "$root/build"
ctest --output-on-failure -j "$test_jobs" --timeout 600 "$@"
