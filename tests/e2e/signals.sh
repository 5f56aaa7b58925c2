#!/usr/bin/env bash
# A stop signal closes the real game as Escape does: for each of SIGTERM,
# SIGINT and SIGHUP, the panel dragged with the real pointer one second
# before the signal (well within the panel library's saving interval) is at
# its new place in the layout file afterwards, and the game ends by the
# signal (status 128 + its number) with nothing but the tile-sheet lines on
# its output.
set -euo pipefail
GAME=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/layout_lib.sh"
require_display
[ "$(xdotool getdisplaygeometry)" = "1920 1080" ] || fail "needs a 1920x1080 screen"

for signal in TERM INT HUP; do
  home=$work/$signal
  make_game_home "$home"
  start_game "$home/run"
  wait_for_window
  wait_for_panel
  drag_panel
  sleep 1
  sent=$(date +%s%N)
  kill -s "$signal" "$game_pid"
  wait_for_end 30 || fail "SIG$signal did not end the game"
  took=$(( ($(date +%s%N) - sent) / 1000000 ))
  want=$((128 + $(kill -l "$signal")))
  [ "$status" -eq "$want" ] || fail "SIG$signal: exit status $status, not $want"
  place=$(saved_place "$home/run/imgui.ini")
  [ "$place" = "$DRAGGED_POS" ] ||
    fail "SIG$signal: the layout file keeps the panel at '${place}', not at $DRAGGED_POS"
  check_diagnostic_lines ""
  check_no_sanitizer_report
  note "SIG$signal: ended in $took ms with status $status, the panel kept at $place"
done
