#!/usr/bin/env bash
# Installs what is missing, builds a Release build in build-release and runs
# the benchmark twice under a display: with all cores, then on cores 0 and 1
# with llvmpipe held to two threads. Each run prints its figures beside their
# floors; the game's own output lines go to build-release/bench-*.log.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j "$(nproc)" --target game_bench
cd build-release
# Compiled shaders go to the build folder, as in the tests, not to ~/.cache.
export MESA_GLSL_CACHE_DIR=$PWD/mesa-shader-cache
export MESA_SHADER_CACHE_DIR=$MESA_GLSL_CACHE_DIR

run() {  # log name, command prefix...
  local log=$1; shift
  "$@" ../scripts/with-display.sh ./bench/game_bench 2>"$log" ||
    { echo "benchmark failed; the end of $PWD/$log:"; tail -n 40 "$log"; exit 1; }
}

echo "=== All cores: ./bench/game_bench"
run bench-all-cores.log env
echo
echo "=== Two cores: LP_NUM_THREADS=2 taskset -c 0,1 ./bench/game_bench"
run bench-two-cores.log env LP_NUM_THREADS=2 taskset -c 0,1
