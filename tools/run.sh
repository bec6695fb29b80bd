#!/usr/bin/env bash
# Installs the dependencies, builds, and starts Tavo Vivor.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/deps.sh
bash tools/build.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVO_BUILD_TESTS=OFF
app=$(find build/release -type f -name "Tavo Vivor" -perm -u+x | head -n 1)
if [ -z "$app" ]; then
    echo "Tavo Vivor was not built" >&2
    exit 1
fi
exec "$app" "$@"
