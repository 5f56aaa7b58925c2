#!/usr/bin/env bash
# Starts the real game from a folder without its data files beside it: it
# reports the shaders that could not be built, still writes the tile sheet's
# hundred lines, keeps running with the sky and the panel on screen, and
# Escape still ends it with status 0.
set -euo pipefail
GAME=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
require_display

mkdir -p "$work/empty/run"
start_game "$work/empty/run"
wait_for_window
wait_for_sky
shot "$work/screen.png"
panel=$(( $(count_colour "$work/screen.png" "$TITLE_BAR") +
          $(count_colour "$work/screen.png" "$TITLE_BAR_IDLE") ))
[ "$panel" -gt 2000 ] || fail "no panel title bar on screen ($panel pixels)"
note "without its data the game shows the sky and the panel"

quit_with_escape
[ "$status" -eq 0 ] || fail "exit status $status after Escape"
for report in 'ERROR::SHADER: Compile-time error: Type: VERTEX' \
              'ERROR::SHADER: Compile-time error: Type: FRAGMENT' \
              'ERROR::Shader: Link-time error: Type: PROGRAM'; do
  grep -qF -- "$report" "$work/stdout" || fail "no report '$report'"
done
check_no_sanitizer_report
# Apart from the hundred lines, only the three reports (header, compiler
# messages and rule lines).
check_diagnostic_lines '^\| ERROR::|^ -- -+ -- $|error|^$'
note "shader reports, the hundred tile-sheet lines, and status 0 after Escape"
