#!/usr/bin/env bash
# Builds and runs the benchmarks on one core: tools/bench.sh [benchmark options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/deps.sh
bash tools/build.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
for b in build/release/bench/*; do
    [ -x "$b" ] && [ -f "$b" ] || continue
    echo "== $(basename "$b")"
    taskset -c 0 "$b" "$@"
done
