#!/usr/bin/env bash
# Builds the engine with its benchmarks (no JUCE needed) and runs every benchmark
# on one core: tools/bench.sh [benchmark options...], e.g. --benchmark_format=json
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/deps.sh
bash tools/build.sh build/bench -DTAVO_ENGINE_ONLY=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_BUILD_TESTS=OFF
for b in build/bench/bench/*; do
    [ -x "$b" ] && [ -f "$b" ] || continue
    echo "== $(basename "$b")" >&2
    taskset -c 0 "$b" "$@"
done
