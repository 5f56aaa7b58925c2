#!/usr/bin/env bash
# Without an X display the game stops at once with status 1 and two lines:
# "Failed to initialize GLFW", then GLFW's own description of what went wrong,
# which names the display, whether DISPLAY is unset or empty.
set -euo pipefail
GAME=$1
source "$(dirname "$0")/lib.sh"

for how in unset empty; do
  if [ $how = unset ]; then run=(env -u DISPLAY); else run=(env DISPLAY=); fi
  status=0
  (cd "$work" && timeout 30 "${run[@]}" "$GAME" >"$work/stdout" 2>"$work/stderr") || status=$?
  [ "$status" -eq 1 ] || fail "DISPLAY $how: exit status $status"
  [ "$(wc -l <"$work/stdout")" -eq 2 ] || fail "DISPLAY $how: not two lines: $(cat "$work/stdout")"
  [ "$(sed -n 1p "$work/stdout")" = "Failed to initialize GLFW" ] ||
    fail "DISPLAY $how: first line: $(sed -n 1p "$work/stdout")"
  reason=$(sed -n 2p "$work/stdout")
  grep -qi 'display' <<<"$reason" || fail "DISPLAY $how: no word of the display: '$reason'"
  check_no_sanitizer_report
  note "DISPLAY $how: 'Failed to initialize GLFW', then '$reason'; status 1"
done
