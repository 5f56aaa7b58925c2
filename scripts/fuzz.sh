#!/usr/bin/env bash
# Fuzzes the terrain map reader for a bounded time: scripts/fuzz.sh [seconds],
# 30 by default. Builds into build-fuzz/, writes the fuzzer's own output to
# build-fuzz/fuzz.log and prints one line: how many inputs ran and whether any
# crashed. Exits non-zero on any crash or sanitizer report.
set -euo pipefail

seconds="${1:-30}"
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build-fuzz"
log="$out/fuzz.log"
mkdir -p "$out/corpus" "$out/seeds"

clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I "$root/include" "$root/fuzz/fuzz_terrain_map.cpp" "$root/src/components/terrainMap.cpp" \
  -o "$out/fuzz_terrain_map"

# Seeds: the map format's own examples, CR LF line ends and very long lines.
printf '1 1 0 5\n0 12 12 12 7' >"$out/seeds/two-lines"
printf '3 x 4\n12abc 5\n1.5 2\nx 1 2\n' >"$out/seeds/line-texts"
printf '1 2\r\n3 4\r\n' >"$out/seeds/crlf"
printf '4294967295 4294967296 -1 +5\n' >"$out/seeds/limits"
awk 'BEGIN { for (i = 0; i < 100000; i++) printf "7 " }' >"$out/seeds/long-row"
awk 'BEGIN { for (i = 0; i < 200000; i++) printf "7" }' >"$out/seeds/long-number"

cd "$out"
status=0
./fuzz_terrain_map -max_total_time="$seconds" -max_len=1048576 -timeout=30 \
  -print_final_stats=1 corpus seeds >"$log" 2>&1 || status=$?

where=${log#"$root"/}
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
if [ "$status" -eq 0 ]; then
  echo "fuzzing: ${runs:-?} inputs in $seconds s, no crash ($where)"
else
  unit=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$log" | tail -n1)
  echo "fuzzing: FAILED, status $status${unit:+, input kept in build-fuzz/${unit#./}} ($where)"
fi
exit "$status"
