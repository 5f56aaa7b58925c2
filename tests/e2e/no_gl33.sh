#!/usr/bin/env bash
# When the display offers no OpenGL 3.3 core context the game stops with one
# line and status 1. Mesa is told to offer at most 3.1; drivers that ignore
# the request let the game start, and the run is skipped.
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
[ "$(cat "$work/stdout")" = "Failed to create GLFW window" ] || fail "output: $(cat "$work/stdout")"
check_no_sanitizer_report
note "'Failed to create GLFW window', status 1"
