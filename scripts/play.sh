#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from its run folder
# (the build folder, one level below the shaders, art and terrain files).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target game
cd build
exec ./game
