#!/usr/bin/env bash
# Without an X display the game stops at once with one line and status 1,
# whether DISPLAY is unset or empty.
set -euo pipefail
GAME=$1
source "$(dirname "$0")/lib.sh"

for how in unset empty; do
  if [ $how = unset ]; then run=(env -u DISPLAY); else run=(env DISPLAY=); fi
  status=0
  (cd "$work" && timeout 30 "${run[@]}" "$GAME" >"$work/stdout" 2>"$work/stderr") || status=$?
  [ "$status" -eq 1 ] || fail "DISPLAY $how: exit status $status"
  [ "$(cat "$work/stdout")" = "Failed to initialize GLFW" ] || fail "DISPLAY $how: $(cat "$work/stdout")"
  check_no_sanitizer_report
  note "DISPLAY $how: 'Failed to initialize GLFW', status 1"
done
