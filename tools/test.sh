#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test: the normal build, then
# the tests again under the address and undefined-behaviour sanitizers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/deps.sh

jobs=$(nproc)
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

bash tools/build.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build/release --output-on-failure -j "$jobs" --timeout 600

bash tools/build.sh build/sanitize -DCMAKE_BUILD_TYPE=Debug -DTAVO_SANITIZE=ON \
    -DTAVO_BUILD_APPS=OFF -DTAVO_BUILD_BENCH=OFF
ctest --test-dir build/sanitize --output-on-failure -j "$jobs" --timeout 1200 -LE nosanitize
