#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a plain
# build, and one under AddressSanitizer and UndefinedBehaviorSanitizer; then
# builds the Debian package, checks it and plays it unpacked, builds it again
# from its source package to compare the bytes, and fuzzes the map reader for
# 30 s. GL tests get a private Xvfb when no display is set. Each build's test
# output is shown and kept in its folder (ctest.log), the package run's in
# build-package/installed.log, the second build's comparison in
# build-package/reproducible.log, the fuzzer's in build-fuzz/fuzz.log; a
# short summary ends the output and the status is non-zero when anything
# failed. BUILD_JOBS sets the number of parallel build jobs (all cores by
# default).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
jobs=${BUILD_JOBS:-$(nproc)}

build() {  # folder, extra cmake arguments...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

build build
build build-asan -DSANITIZE=ON

# Mesa keeps compiled shaders in ~/.cache by default: the tests' go to the
# build folder (the variable's name in Mesa 22, and in later releases).
export MESA_GLSL_CACHE_DIR=$PWD/build/mesa-shader-cache
export MESA_SHADER_CACHE_DIR=$MESA_GLSL_CACHE_DIR

# Objects live until the process ends by design, so the exit-time leak report
# is off; every other sanitizer report fails its test.
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_tests() {  # build folder
  ./scripts/with-display.sh ctest --test-dir "$1" --output-on-failure 2>&1 | tee "$1/ctest.log"
}

passed=0 failed=0 skipped=0
# One summary line from a build's ctest log, adding its counts to the totals.
tally() {  # label, build folder
  local log=$2/ctest.log line total fails skips
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n1 || true)
  if [ -z "$line" ]; then
    echo "  $1: no result, ctest did not finish ($log)"
    failed=$((failed + 1))
    return
  fi
  total=${line##* }
  fails=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")
  skips=$(grep -cE '\(Skipped\)$' "$log" || true)
  passed=$((passed + total - fails - skips)) failed=$((failed + fails)) skipped=$((skipped + skips))
  echo "  $1: $((total - fails - skips)) of $total tests passed, $fails failed, $skips skipped ($log)"
}

status=0
run_tests build || status=1
run_tests build-asan || status=1
# The Debian package from its source package: Debian's checkers on the
# source and binary packages, then unpacked and played; then built a second
# time from the .dsc elsewhere, which must give the same bytes.
# lintian leaves a cache file in TMPDIR on every run, so it gets a folder
# of its own there, emptied each time.
lintian_tmp=$PWD/build-package/lintian-tmp
rm -rf "$lintian_tmp"
mkdir -p "$lintian_tmp"
package_status=0 repro_status=1
source_package=build-package/quarrydelve_$(dpkg-parsechangelog -S Version)
{ deb=$(./scripts/package.sh | tail -n1) &&
    TMPDIR=$lintian_tmp lintian --pedantic --info --fail-on error,warning,info,pedantic \
      "$source_package.dsc" "${source_package}_"*.changes &&
    ./scripts/with-display.sh bash tests/e2e/installed.sh "$deb"; } 2>&1 |
  tee build-package/installed.log || package_status=1
if [ "$package_status" -eq 0 ]; then
  repro_status=0
  bash tests/reproducible.sh "$source_package.dsc" 2>&1 | tee build-package/reproducible.log || repro_status=1
fi
[ "$package_status" -eq 0 ] && [ "$repro_status" -eq 0 ] || status=1
# The map reader takes arbitrary bytes from disk: a bounded fuzzing run.
fuzz_status=0
fuzzing=$(./scripts/fuzz.sh 30) || fuzz_status=$?
[ "$fuzz_status" -eq 0 ] || status=1

echo
echo "Summary"
tally "plain build" build
tally "ASan+UBSan build" build-asan
verdict() { if [ "$1" -eq 0 ]; then echo passed; else echo FAILED; fi; }
echo "  Debian package: $(verdict "$package_status") (build-package/installed.log)"
echo "  two package builds byte-identical: $(verdict "$repro_status") (build-package/reproducible.log)"
echo "  $fuzzing"
# The package run, the second package build and the fuzzing run count as one
# test each.
for s in "$package_status" "$repro_status" "$fuzz_status"; do
  if [ "$s" -eq 0 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo "tests: $passed passed, $failed failed, $skipped skipped"
exit "$status"
