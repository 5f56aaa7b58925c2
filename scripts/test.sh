#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a plain
# build, and one under AddressSanitizer and UndefinedBehaviorSanitizer. GL
# tests get a private Xvfb when no display is set.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
jobs=$(nproc)

build() {  # folder, extra cmake arguments...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

build build
build build-asan -DSANITIZE=ON

# Objects live until the process ends by design, so the exit-time leak report
# is off; every other sanitizer report fails its test.
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

./scripts/with-display.sh bash -c '
  set -e
  ctest --test-dir build --output-on-failure
  ctest --test-dir build-asan --output-on-failure
'

# The map reader takes arbitrary bytes from disk: a bounded fuzzing run.
./scripts/fuzz.sh 30
