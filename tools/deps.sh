#!/usr/bin/env bash
# Installs what building, running and testing Tavo Vivor needs on Debian 12 (as root).
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config python3 python3-fonttools python3-pil
    googletest libgtest-dev libbenchmark-dev
    juce-modules-source juce-tools
    libasound2-dev libjack-jackd2-dev libx11-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxext-dev libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev libgl-dev
    libpng-dev libjpeg-dev
    xvfb xauth xdotool xclip imagemagick jackd2
)
# The font packages come from the npm registry; use the machine's npm when it has one.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
