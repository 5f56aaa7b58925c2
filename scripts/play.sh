#!/usr/bin/env bash
# Installs what building and running the game needs (none of the test tools),
# builds the game alone in build-play and starts it from there, one level
# below the shaders, art and terrain files. Needs a graphical session.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh --play
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
  -DBUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-play -j "$(nproc)" --target game
cd build-play
exec ./game
