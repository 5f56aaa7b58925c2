#!/usr/bin/env bash
# When the display offers no OpenGL 3.3 core context the game stops with status
# 1 and two lines: "Failed to create GLFW window", then GLFW's own description,
# which speaks of the context or its version. Mesa is told to offer at most
# 3.1; drivers that ignore the request let the game start, and the run is skipped.
set -euo pipefail
GAME=$1
source "$(dirname "$0")/lib.sh"
require_display

status=0
(cd "$work" && MESA_GL_VERSION_OVERRIDE=3.1 timeout 20 "$GAME" >"$work/stdout" 2>"$work/stderr") ||
  status=$?
if [ "$status" -eq 124 ]; then
  echo "the driver ignored MESA_GL_VERSION_OVERRIDE; skipped"
  exit 77
fi
[ "$status" -eq 1 ] || fail "exit status $status"
[ "$(wc -l <"$work/stdout")" -eq 2 ] || fail "not two lines: $(cat "$work/stdout")"
[ "$(sed -n 1p "$work/stdout")" = "Failed to create GLFW window" ] ||
  fail "first line: $(sed -n 1p "$work/stdout")"
reason=$(sed -n 2p "$work/stdout")
grep -qiE 'context|version' <<<"$reason" || fail "no word of the context: '$reason'"
check_no_sanitizer_report
note "'Failed to create GLFW window', then '$reason'; status 1"
